#pragma once
// The port the local Ollama server listens on, worked out from OLLAMA_HOST in its launch
// environment. A value that names another machine or an unusable port is never followed: the
// program then uses the default port and says why.
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "MachineSensors/LocalServers/LoopbackFetch.h"
#include "MachineSensors/Ollama/OllamaEnvironment.h"
#include "ZidedezUzar/LocalAI/ExtraRunnerPorts.h"

namespace vorbel {

struct OllamaEndpoint {
  enum class Ignored { otherHost, unusablePort };

  static constexpr int defaultPort = 11434;
  // Never used for Ollama: another well-known local server's port.
  static constexpr int refusedPort = static_cast<int>(ExtraRunnerPorts::refusedPort);

  int port = defaultPort;
  std::optional<Ignored> ignored;

  static OllamaEndpoint standard() { return {}; }

  // The value of OLLAMA_HOST (none when it is not set) to an endpoint. Never fails.
  static OllamaEndpoint fromHostValue(const std::optional<std::string>& hostValue);

  // Whether a host name counts as this machine (compared case-blind).
  static bool isLocalHost(std::string_view host);

  // The note the settings page shows when the value was ignored.
  std::optional<std::string_view> ignoredNote() const;

  bool operator==(const OllamaEndpoint&) const = default;
};

// Whether a port may be asked for Ollama at all: 1...65535 and not the refused port.
constexpr bool isUsableOllamaPort(long long port) { return isUsableLocalPort(port); }

// Keeps the endpoint for a minute, so the many readers do not read the launch environment each
// time. One shared instance serves the program; tests make their own.
class OllamaEndpointCache {
 public:
  using Time = std::chrono::system_clock::time_point;
  // Reads OLLAMA_HOST from the launch environment; none when the reading could not be made.
  using ReadHost = std::function<std::optional<OllamaEnvironment::Output>()>;

  static constexpr auto lifetime = std::chrono::seconds(60);

  static OllamaEndpointCache& shared();

  // The cached endpoint while younger than a minute (a clock set back counts as younger), else a
  // fresh reading, which is stored. `refresh` always reads. The reading runs outside the lock.
  OllamaEndpoint current(bool refresh, Time now, const ReadHost& readHost);

 private:
  std::mutex mutex_;
  std::optional<std::pair<Time, OllamaEndpoint>> reading_;
};

// The program's current endpoint: the shared cache, read without a forced refresh, now, with
// OLLAMA_HOST from the live launch environment.
OllamaEndpoint currentOllamaEndpoint();

}  // namespace vorbel
