// A stand-in local server process for tests: it names itself (prctl), listens on loopback or
// wildcard addresses, prints "PID PORT..." once it listens, and answers each connection after
// reading the request: with the bytes of a reply file, or by the request's path. It ends when
// its standard input closes.
//   fake_runner [--name NAME] [--bind ADDR]... [--bind-again ADDR] [--port N] [--reuseport]
//               [--inherit] [--reply FILE] [--route "PATH=STATUS BODY"]... [--accept-delay MS]
//               [--args ARG...] [--child OPTIONS...]
// ADDR is 127.0.0.1, 0.0.0.0, ::1, :: (dual stack), ::v6only or none (no listener at all);
// --bind-again listens on the previous listener's port; --port sets the first listener's port.
// --inherit leaves the listeners open across the child's start, so the child holds them too.
// --accept-delay leaves each connection waiting in the listener's queue that long, as a busy
// server does.
// --args ends the options: what follows is only there to be seen on the command line.
// --child starts a child process (this program again) with the options that follow.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

int listenOn(const std::string& bind, int port, bool reusePort, bool inherit) {
  const bool ipv6 = bind.find(':') != std::string::npos;
  const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | (inherit ? 0 : SOCK_CLOEXEC), 0);
  if (fd < 0) return -1;
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (reusePort) ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
  int result = -1;
  if (ipv6) {
    int v6only = bind == "::v6only" || bind == "::1" ? 1 : 0;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(static_cast<std::uint16_t>(port));
    address.sin6_addr = bind == "::1" ? in6addr_loopback : in6addr_any;
    result = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  } else {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, bind.c_str(), &address.sin_addr);
    result = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  if (result != 0 || ::listen(fd, 16) != 0) return -1;
  return fd;
}

int boundPort(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

// Reads the request head and as much body as it declares; answers the path asked.
std::string readRequest(int fd) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return {};
    request.append(buffer, static_cast<std::size_t>(got));
  }
  const std::size_t headEnd = request.find("\r\n\r\n") + 4;
  const std::size_t lengthAt = request.find("Content-Length: ");
  if (lengthAt != std::string::npos && lengthAt < headEnd) {
    const std::size_t length = std::stoul(request.substr(lengthAt + 16));
    while (request.size() - headEnd < length) {
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
    }
  }
  const std::size_t start = request.find(' ');
  const std::size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
  return end == std::string::npos ? std::string() : request.substr(start + 1, end - start - 1);
}

std::string httpReply(const std::string& statusAndBody) {
  const std::size_t space = statusAndBody.find(' ');
  const std::string status = statusAndBody.substr(0, space);
  const std::string body = space == std::string::npos ? std::string() : statusAndBody.substr(space + 1);
  return "HTTP/1.0 " + status + " Fake\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

int main(int argc, char** argv) {
  std::string name = "ollama", replyFile;
  std::vector<std::pair<std::string, bool>> binds;  // address, on the previous port
  std::map<std::string, std::string> routes;
  int port = 0, acceptDelay = 0;
  bool reusePort = false, inherit = false;
  std::vector<std::string> child;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--child") {
      child.assign(argv + i + 1, argv + argc);
      break;
    }
    if (option == "--args") {
      while (i + 1 < argc && std::strcmp(argv[i + 1], "--child") != 0) ++i;
    } else if (option == "--reuseport") {
      reusePort = true;
    } else if (option == "--inherit") {
      inherit = true;
    } else if (i + 1 < argc) {
      const std::string value = argv[++i];
      if (option == "--name") name = value;
      if (option == "--bind") binds.emplace_back(value, false);
      if (option == "--bind-again") binds.emplace_back(value, true);
      if (option == "--port") port = std::stoi(value);
      if (option == "--accept-delay") acceptDelay = std::stoi(value);
      if (option == "--reply") replyFile = value;
      if (option == "--route") routes[value.substr(0, value.find('='))] = httpReply(value.substr(value.find('=') + 1));
    }
  }
  if (binds.empty()) binds.emplace_back("127.0.0.1", false);
  std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n{\"models\":[]}";
  if (!replyFile.empty()) {
    std::ifstream file(replyFile, std::ios::binary);
    reply.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  ::prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
  std::vector<int> listeners;
  std::string line = std::to_string(::getpid());
  for (const auto& [address, again] : binds) {
    if (address == "none") continue;
    const int listener = listenOn(address, again && !listeners.empty() ? boundPort(listeners.back()) : port, reusePort,
                                  inherit);
    if (listener < 0) return 2;
    if (listeners.empty()) port = 0;  // --port names the first listener's port only
    listeners.push_back(listener);
    line += " " + std::to_string(boundPort(listener));
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  if (!child.empty()) {
    std::vector<char*> arguments{argv[0]};
    for (std::string& argument : child) arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    if (::fork() == 0) {
      ::execv("/proc/self/exe", arguments.data());
      ::_exit(3);
    }
  }

  std::vector<pollfd> waits{{0, POLLIN, 0}};
  for (const int listener : listeners) waits.push_back({listener, POLLIN, 0});
  while (::poll(waits.data(), waits.size(), -1) >= 0) {
    if (waits[0].revents != 0) {
      char byte;
      if (::read(0, &byte, 1) <= 0) return 0;  // the test has let go of us
    }
    for (std::size_t i = 1; i < waits.size(); ++i) {
      if (!(waits[i].revents & POLLIN)) continue;
      if (acceptDelay > 0) ::usleep(static_cast<useconds_t>(acceptDelay) * 1000);
      const int connection = ::accept(waits[i].fd, nullptr, nullptr);
      if (connection < 0) continue;
      const std::string path = readRequest(connection);
      const std::string& answer = routes.empty() ? reply : routes.contains(path) ? routes[path] : httpReply("404 {}");
      ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(connection);
    }
  }
  return 1;
}
