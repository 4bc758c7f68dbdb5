#pragma once
// Peers for the local-server tests, all on this machine's loopback: a stand-in server process
// that names itself (for ownership and pinning), an HTTP server (cpp-httplib) and a raw
// byte-script server for replies no proper server would send.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Support/FakeRunnerProcess.h"
#include "Support/HttpFake.h"

namespace vorbel::testing {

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

  // Answers every connection with the same script, each accepted `acceptDelay` after it came
  // (as a busy server does).
  explicit ScriptServer(Script script, std::chrono::milliseconds acceptDelay = {})
      : ScriptServer([script](const std::string&) { return script; }, acceptDelay) {}
  // Answers each connection with the script chosen for its request (head and body).
  explicit ScriptServer(std::function<Script(const std::string& request)> respond,
                        std::chrono::milliseconds acceptDelay = {})
      : respond_(std::move(respond)), acceptDelay_(acceptDelay) {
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
    ended_.notify_all();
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
      if (acceptDelay_.count() > 0) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, -1) <= 0 || !(waiting.revents & POLLIN)) return;  // shut down
        std::unique_lock lock(mutex_);
        if (ended_.wait_for(lock, acceptDelay_, [&] { return ending_; })) return;
      }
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
      const Script script = respond_(request);
      if (script.afterRequest) script.afterRequest();
      for (const std::string& chunk : script.chunks) ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      std::lock_guard lock(mutex_);
      if (script.holdOpen && !ending_) {
        held_.push_back(fd);
      } else {
        ::close(fd);
      }
    }
  }

  std::function<Script(const std::string&)> respond_;
  std::chrono::milliseconds acceptDelay_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::condition_variable ended_;
  std::vector<std::string> requests_;
  std::vector<int> held_;
  bool ending_ = false;
};

}  // namespace vorbel::testing
