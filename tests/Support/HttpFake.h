#pragma once
#include <httplib.h>

#include <string>
#include <thread>
#include <utility>

namespace vorbel::testing {

// A cpp-httplib server (plain, or TLS with a test certificate) on an address, on a free port,
// running until this goes away.
template <class ServerType>
class BasicHttpFake {
 public:
  template <class... ServerArguments>
  explicit BasicHttpFake(const std::string& address, ServerArguments&&... arguments)
      : server(std::forward<ServerArguments>(arguments)...) {
    port_ = server.bind_to_any_port(address);
  }
  BasicHttpFake() : BasicHttpFake("127.0.0.1") {}
  // Routes are added before start().
  void start() {
    // The socket already listens, so requests wait in its queue until the loop accepts them.
    thread_ = std::thread([this] { server.listen_after_bind(); });
    // A stop before the loop runs would be missed and the loop never end.
    while (!server.is_running() && port_ > 0) std::this_thread::yield();
  }
  ~BasicHttpFake() {
    // The server closes its socket only when stopping a running loop: one never started would
    // leave its port listening, and a client of that "closed" port would wait for its time-out.
    if (!thread_.joinable() && port_ > 0) start();
    server.stop();
    if (thread_.joinable()) thread_.join();
  }

  int port() const { return port_; }
  ServerType server;

 private:
  int port_ = 0;
  std::thread thread_;
};

using HttpFake = BasicHttpFake<httplib::Server>;
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
using HttpsFake = BasicHttpFake<httplib::SSLServer>;
#endif

}  // namespace vorbel::testing
