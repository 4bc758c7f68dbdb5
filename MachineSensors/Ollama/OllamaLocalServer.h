#pragma once
// The user's own Ollama server reached over a raw HTTP/1.0 connection to 127.0.0.1 (or to [::1]
// when it listens on IPv6 alone), pinned to its process: before a request sends a single byte, the
// process that accepted the connection must be the one located. A request therefore never reaches
// another program that happens to listen on Ollama's port, nor another user's server. Replies are
// read with hard limits and a deadline, and each request can be stopped by its caller.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "MachineSensors/Ollama/LoopbackIdentity.h"
#include "MachineSensors/Ollama/OllamaTransport.h"

namespace vorbel {

class OllamaLocalServer final : public OllamaTransport {
 public:
  static constexpr std::size_t maxReplyBytes = 4'194'304;
  static constexpr std::size_t maxLineBytes = 65'536;
  static constexpr std::size_t maxStreamBytes = 16'777'216;
  static constexpr std::size_t maxHeadBytes = 65'536;
  static constexpr std::size_t receiveBytes = 16'384;
  static constexpr auto pollSlice = std::chrono::milliseconds(250);
  static constexpr auto sendTimeout = std::chrono::seconds(5);

  // Hands each piece of the reply body on, in order; an error aborts the exchange with it.
  using Sink = std::function<std::optional<OllamaServerError>(int status, std::string_view piece)>;

  OllamaLocalServer(std::int32_t pid, int port, std::shared_ptr<const LoopbackIdentity> identity,
                    const Clock& clock = ContinuousClock::shared(), OllamaHost host = OllamaHost::ipv4)
      : pid_(pid), port_(port), host_(host), identity_(std::move(identity)), clock_(&clock) {}

  // The user's Ollama listening on `port` on this machine: of the processes named "ollama" and
  // their descendants, the one with the lowest pid that passes the identity check, reached on
  // the loopback address it listens on.
  static std::optional<OllamaLocalServer> locate(int port);
  // The same over given processes (pid and information, in any order) and identity check.
  static std::optional<OllamaLocalServer> locate(
      int port, const std::vector<std::pair<std::int32_t, RunnerProcessInfo>>& processes,
      std::shared_ptr<const LoopbackIdentity> identity, const Clock& clock = ContinuousClock::shared());

  // Whether the process is still the user's Ollama listening on the port, on the same address.
  bool stillListens() const;

  std::int32_t pid() const { return pid_; }
  int port() const { return port_; }
  OllamaHost host() const { return host_; }

  OllamaReplyBody get(OllamaRoute route, Duration timeout, std::stop_token stop = {}) const override;
  OllamaReplyBody post(OllamaRoute route, const std::string& body, Duration timeout,
                       std::stop_token stop = {}) const override;
  OllamaLineStream stream(OllamaRoute route, std::string body, Duration timeout) const override;

  // One request and its reply on the calling thread; the reply's status, or the error.
  Expected<int, OllamaServerError> exchange(std::string_view path, std::string_view method,
                                            const std::optional<std::string>& body, Instant deadline,
                                            std::stop_token stop, const Sink& sink) const;

  bool operator==(const OllamaLocalServer& other) const {
    return pid_ == other.pid_ && port_ == other.port_ && host_ == other.host_;
  }

 private:
  OllamaReplyBody reply(OllamaRoute route, std::string_view method, const std::optional<std::string>& body,
                        Duration timeout, std::stop_token stop) const;

  std::int32_t pid_;
  int port_;
  OllamaHost host_;
  std::shared_ptr<const LoopbackIdentity> identity_;
  const Clock* clock_;
};

// Finds the user's own Ollama listening on a port; live, `OllamaLocalServer::locate`.
using OllamaLocator = std::function<std::optional<OllamaLocalServer>(int port)>;

// `locate`, remembering what it found: while that server still listens on the port asked for, it
// is found again without walking the user's processes, which every poll would otherwise do.
// Safe to call from several threads.
OllamaLocator rememberingLocator(OllamaLocator locate);

}  // namespace vorbel
