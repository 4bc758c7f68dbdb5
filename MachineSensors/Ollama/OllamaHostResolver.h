#pragma once
// Whether the Ollama processes listen on a port over IPv4 or only over IPv6, which decides
// whether requests go to 127.0.0.1 or [::1]. The answer is kept for 30 seconds.
#include <chrono>
#include <mutex>
#include <optional>
#include <tuple>

#include "MachineSensors/LocalServers/OllamaHost.h"
#include "MachineSensors/Sampling/ProcessFilter.h"
#include "MachineSensors/Sampling/RunnerProcessSystem.h"

namespace vorbel {

class OllamaHostResolver {
 public:
  using Time = std::chrono::system_clock::time_point;
  static constexpr auto lifetime = std::chrono::seconds(30);

  OllamaHostResolver(RunnerProcessSystem system, ProcessFilter filter)
      : system_(std::move(system)), filter_(std::move(filter)) {}

  // Over the live process table and the standard filter.
  static OllamaHostResolver& shared();

  // The cached answer for the port while younger than 30 seconds (a clock set back counts as
  // younger), else a fresh resolution. The scan runs outside the lock.
  OllamaHost host(int port, Time now);

  // The scan itself: ipv6 when the Ollama processes' remaining sockets on the port are all
  // IPv6-only; ipv4 otherwise, also when nothing listens or the accounts cannot be looked up.
  OllamaHost resolve(int port) const;

 private:
  RunnerProcessSystem system_;
  ProcessFilter filter_;
  std::mutex mutex_;
  std::optional<std::tuple<int, Time, OllamaHost>> cache_;
};

}  // namespace vorbel
