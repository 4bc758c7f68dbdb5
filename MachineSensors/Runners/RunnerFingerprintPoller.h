#pragma once
// Fingerprints the scan's candidates every 5 seconds in a task of its own. A verdict is kept
// while its candidate keeps being reported; a process once identified is not asked again; a
// port that answered as no runner is left alone for a minute; at most four ports of a process
// are asked. A pass starts no new probe once it has run for `passLimit`; the next pass begins
// with the process after the last one asked, so slow ports never starve the others.
#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <unordered_map>
#include <vector>

#include "MachineSensors/LocalServers/LatestValue.h"
#include "MachineSensors/Runners/RunnerFingerprinter.h"
#include "MachineSensors/Sampling/RunnerProcessSystem.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/Task.h"

namespace vorbel {

class RunnerFingerprintPoller {
 public:
  using Fingerprint = std::function<std::optional<RunnerVerdict>(const RunnerCandidate&, std::stop_token)>;
  using Verdicts = std::unordered_map<RunnerCandidate, RunnerVerdict>;

  static constexpr Duration retryAfter = std::chrono::seconds(60);
  static constexpr std::size_t portsPerProcess = 4;
  static constexpr Duration passLimit = std::chrono::seconds(10);

  // The clock paces the passes and times the back-off. The task starts at once.
  RunnerFingerprintPoller(Duration period, const Clock& clock, Fingerprint fingerprint);
  // Empties the targets and ends the task.
  ~RunnerFingerprintPoller();
  RunnerFingerprintPoller(const RunnerFingerprintPoller&) = delete;
  RunnerFingerprintPoller& operator=(const RunnerFingerprintPoller&) = delete;

  // The fingerprinter over live loopback requests, each bounded by `clock`.
  static Fingerprint live(const Clock& clock);

  void setTargets(std::vector<RunnerCandidate> candidates) { targets_.set(std::move(candidates)); }
  // The runners identified among the current targets, by pid, then port.
  std::vector<DiscoveredRunner> runners() const;

 private:
  // What the task keeps from pass to pass.
  struct PassState {
    Verdicts verdicts;
    std::unordered_map<RunnerCandidate, Instant> retries;
    std::int32_t resumeAt = 0;  // the pass begins with the first process from this pid on
  };
  void pass(PassState& state, std::stop_token stop);

  const Clock& clock_;
  Fingerprint fingerprint_;
  LatestValue<std::vector<RunnerCandidate>> targets_;
  LatestValue<Verdicts> named_;
  Task task_;  // last: ends before the boxes go
};

// One runner per kind and port (the first in pid and port order): a server that answers on both
// loopback addresses, or two processes of one kind on one port, are listed once.
std::vector<DiscoveredRunner> uniqueByKindAndPort(const std::vector<DiscoveredRunner>& runners);

}  // namespace vorbel
