#pragma once
// Peers for the local-server tests, all on this machine's loopback: a stand-in server process
// that names itself (for ownership and pinning), an HTTP server (cpp-httplib) and a raw
// byte-script server for replies no proper server would send.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vorbel::testing {

// The fake_runner program, started with the given options; ended (with its children) when this
// goes away. Each of its processes reports its pid and ports.
class FakeRunnerProcess {
 public:
  struct Listed {
    std::int32_t pid = 0;
    std::vector<int> ports;
  };

  explicit FakeRunnerProcess(std::vector<std::string> options) {
    const auto processes = 1 + std::count(options.begin(), options.end(), std::string("--child"));
    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    std::vector<std::string> arguments{VORBEL_FAKE_RUNNER};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    char* envp[] = {nullptr};
    if (::posix_spawn(&pid_, VORBEL_FAKE_RUNNER, &actions, nullptr, argv.data(), envp) != 0) pid_ = 0;
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    toChild_ = input[1];
    // Each process prints "PID PORT..." once it listens.
    std::string line;
    char c;
    while (static_cast<long>(listed_.size()) < processes && ::read(output[0], &c, 1) == 1) {
      if (c != '\n') {
        line += c;
        continue;
      }
      std::istringstream words(line);
      Listed process;
      words >> process.pid;
      for (int port = 0; words >> port;) process.ports.push_back(port);
      listed_.push_back(process);
      line.clear();
    }
    ::close(output[0]);
  }
  ~FakeRunnerProcess() { stop(); }
  FakeRunnerProcess(const FakeRunnerProcess&) = delete;
  FakeRunnerProcess& operator=(const FakeRunnerProcess&) = delete;

  std::int32_t pid() const { return pid_; }
  // The first port of the first process; 0 when it could not listen.
  int port() const { return listed_.empty() || listed_[0].ports.empty() ? 0 : listed_[0].ports[0]; }
  // The started process first, then its children in order.
  const std::vector<Listed>& processes() const { return listed_; }

  // Ends the processes (they stop when their input closes) and waits for the first.
  void stop() {
    if (toChild_ >= 0) ::close(toChild_);
    toChild_ = -1;
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  std::vector<Listed> listed_;
  int toChild_ = -1;
};

// A cpp-httplib server on an address, on a free port, running until this goes away.
class HttpFake {
 public:
  explicit HttpFake(const std::string& address = "127.0.0.1") {
    port_ = server.bind_to_any_port(address);
  }
  // Routes are added before start().
  void start() {
    // The socket already listens, so requests wait in its queue until the loop accepts them.
    thread_ = std::thread([this] { server.listen_after_bind(); });
  }
  ~HttpFake() {
    server.stop();
    if (thread_.joinable()) thread_.join();
  }

  int port() const { return port_; }
  httplib::Server server;

 private:
  int port_ = 0;
  std::thread thread_;
};

// Accepts connections on 127.0.0.1 one after another; for each, reads the request head (and
// its declared body), records it, then runs the script: send each chunk in turn, calling the
// hook (if any) after the request arrived, then close unless told to hold the connection.
class ScriptServer {
 public:
  struct Script {
    std::vector<std::string> chunks;
    bool holdOpen = false;                 // keep the connection until the server ends
    std::function<void()> afterRequest;    // runs once the request is in
  };

  explicit ScriptServer(Script script) : script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~ScriptServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
      for (int fd : held_) ::shutdown(fd, SHUT_RDWR);
    }
    thread_.join();
    for (int fd : held_) ::close(fd);
  }

  int port() const { return port_; }
  // The requests read so far, once there are at least `count` (or 10 s have passed).
  std::vector<std::string> requests(std::size_t count = 0) const {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return requests_.size() >= count; });
    return requests_;
  }

 private:
  void serve() {
    while (true) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      const std::size_t lengthAt = request.find("Content-Length: ");
      if (lengthAt != std::string::npos) {
        const std::size_t headEnd = request.find("\r\n\r\n") + 4;
        const std::size_t length = std::stoul(request.substr(lengthAt + 16));
        while (request.size() - headEnd < length) {
          const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
          if (got <= 0) break;
          request.append(buffer, static_cast<std::size_t>(got));
        }
      }
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      arrived_.notify_all();
      if (script_.afterRequest) script_.afterRequest();
      for (const std::string& chunk : script_.chunks) ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      std::lock_guard lock(mutex_);
      if (script_.holdOpen && !ending_) {
        held_.push_back(fd);
      } else {
        ::close(fd);
      }
    }
  }

  Script script_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<std::string> requests_;
  std::vector<int> held_;
  bool ending_ = false;
};

}  // namespace vorbel::testing
