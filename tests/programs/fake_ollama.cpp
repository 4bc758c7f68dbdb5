// A stand-in Ollama server process for tests: it names itself (prctl), listens on a loopback or
// wildcard address, prints its port, and answers every connection with the bytes of a reply
// file after reading the request. It ends when its standard input closes.
//   fake_ollama --name ollama --bind 127.0.0.1|0.0.0.0|::1|::|::v6only [--port N] [--reuseport]
//               [--reply FILE]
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
#include <string>

namespace {

// Serves one fixed reply from a single thread: main settles the reply and the process name, opens
// the listener through listenOn, prints the port that boundPort reads back, and then polls
// standard input and the listener together. Connections are handled one after another, and what a
// request asks for has no influence on the answer. The exit code is 0 when standard input ends, 2
// when listening fails and 1 when poll fails.
int listenOn(const std::string& bind, int port, bool reusePort) {
  const bool ipv6 = bind.find(':') != std::string::npos;
  const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (reusePort) ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
  int result = -1;
  if (ipv6) {
    // Plain "::" turns the option off and so takes IPv4 connections too. It is set either way
    // because the system default can differ, and it has to be set before bind.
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

// Asks the kernel for the port, since binding to port 0 lets it pick a free one.
int boundPort(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

// Reads the request head and as much body as it declares.
void readRequest(int fd) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  const std::size_t headEnd = request.find("\r\n\r\n") + 4;
  const std::size_t lengthAt = request.find("Content-Length: ");
  // A match beyond the head is part of the body, not a header.
  if (lengthAt == std::string::npos || lengthAt > headEnd) return;
  const std::size_t length = std::stoul(request.substr(lengthAt + 16));
  // Body bytes that came with the head count already: with a head of 100 bytes, a length of 50 and
  // 120 bytes read, 30 are still due. Closing a socket with unread input can reset the connection
  // and cost the client the reply.
  while (request.size() - headEnd < length) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    request.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string name = "ollama", bind = "127.0.0.1", replyFile;
  int port = 0;
  bool reusePort = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--reuseport") {
      reusePort = true;
    } else if (i + 1 < argc) {
      // Takes the next argument as the value even for an unknown option; an option left without a
      // value is ignored.
      const std::string value = argv[++i];
      if (option == "--name") name = value;
      if (option == "--bind") bind = value;
      if (option == "--port") port = std::stoi(value);
      if (option == "--reply") replyFile = value;
    }
  }
  // There is no Content-Length, so closing the connection marks the end of the body.
  std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n{\"models\":[]}";
  if (!replyFile.empty()) {
    std::ifstream file(replyFile, std::ios::binary);
    // The file replaces the whole response, so it must hold the status line and headers too.
    reply.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  ::prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
  const int listener = listenOn(bind, port, reusePort);
  if (listener < 0) return 2;
  std::printf("%d\n", boundPort(listener));
  // Output to a pipe is buffered, so without the flush the reader would wait for the port
  // indefinitely.
  std::fflush(stdout);

  pollfd waits[2] = {{0, POLLIN, 0}, {listener, POLLIN, 0}};
  while (::poll(waits, 2, -1) >= 0) {
    // Tests for any event because a closed pipe may report only a hang-up, without POLLIN.
    if (waits[0].revents != 0) {
      char byte;
      if (::read(0, &byte, 1) <= 0) return 0;  // the test has let go of us
    }
    if (waits[1].revents & POLLIN) {
      const int connection = ::accept(listener, nullptr, nullptr);
      if (connection < 0) continue;
      readRequest(connection);
      ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::close(connection);
    }
  }
  return 1;
}
