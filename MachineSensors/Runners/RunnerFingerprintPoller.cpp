/*
 * Runs a background task that turns candidate ports into verdicts, and lets callers read the
 * result without waiting for a probe. Targets go in and verdicts come out through two shared
 * boxes, while the working tables stay private to the task. Each pass forgets unlisted candidates,
 * probes processes in rotation until one port of each is identified, then publishes its verdicts;
 * readers filter these against the targets of the moment.
 */
#include "MachineSensors/Runners/RunnerFingerprintPoller.h"

#include <algorithm>
#include <map>
#include <set>

#include "MachineSensors/Runners/PollingTask.h"

namespace vorbel {

RunnerFingerprintPoller::RunnerFingerprintPoller(Duration period, const Clock& clock, Fingerprint fingerprint)
    : clock_(clock), fingerprint_(std::move(fingerprint)) {
  // The state lives inside the mutable lambda, so it lasts from pass to pass and needs no lock.
  task_ = startPolling(clock_, [this, period, state = PassState()](std::stop_token stop) mutable {
    pass(state, stop);
    return period;
  });
}

RunnerFingerprintPoller::~RunnerFingerprintPoller() {
  targets_.set({});
  task_.cancel();
}

// The returned function keeps a reference to the clock, which must outlive it.
RunnerFingerprintPoller::Fingerprint RunnerFingerprintPoller::live(const Clock& clock) {
  return [&clock](const RunnerCandidate& candidate, std::stop_token stop) {
    RunnerFingerprinter fingerprinter;
    fingerprinter.clock = &clock;
    return fingerprinter.fingerprint(candidate.port, candidate.hint, candidate.host, stop);
  };
}

void RunnerFingerprintPoller::pass(PassState& state, std::stop_token stop) {
  // Plain references, not a structured binding: clang 14 cannot capture bindings in lambdas.
  auto& verdicts = state.verdicts;
  auto& retries = state.retries;
  auto& resumeAt = state.resumeAt;
  const Instant end = clock_.now() + passLimit;
  const std::vector<RunnerCandidate> targets = targets_.get();
  const auto listed = [&](const RunnerCandidate& c) { return std::find(targets.begin(), targets.end(), c) != targets.end(); };
  // A candidate that drops off the list and comes back starts afresh, with neither its old verdict
  // nor its back-off.
  std::erase_if(verdicts, [&](const auto& entry) { return !listed(entry.first); });
  std::erase_if(retries, [&](const auto& entry) { return !listed(entry.first); });

  std::map<std::int32_t, std::vector<RunnerCandidate>> byProcess;
  for (const RunnerCandidate& candidate : targets) byProcess[candidate.pid].push_back(candidate);
  // The processes from `resumeAt` on, then those before it.
  std::vector<std::pair<std::int32_t, std::vector<RunnerCandidate>>> order(byProcess.lower_bound(resumeAt), byProcess.end());
  // With pids 10, 20 and 30 and a resume point of 20, the order is 20, 30, 10. A point beyond the
  // last pid starts again at 10.
  order.insert(order.end(), byProcess.begin(), byProcess.lower_bound(resumeAt));
  resumeAt = 0;
  bool outOfTime = false;
  for (auto& [pid, candidates] : order) {
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.port < b.port; });
    // A locked verdict also counts as identified, so a server that refused is not asked again
    // while it stays listed.
    const bool identified = std::any_of(candidates.begin(), candidates.end(), [&](const RunnerCandidate& c) {
      const auto found = verdicts.find(c);
      return found != verdicts.end() && found->second.kind != RunnerVerdict::Kind::notRunner;
    });
    if (identified) continue;
    // The cut comes before the back-off test, so a fifth port does not move up while one of the
    // lowest four is waiting.
    candidates.resize(std::min(candidates.size(), portsPerProcess));
    bool askedThisProcess = false;
    for (const RunnerCandidate& candidate : candidates) {
      // Tested before the time limit, so a process whose ports are all backing off cannot become
      // the resume point.
      if (const auto retry = retries.find(candidate); retry != retries.end() && retry->second > clock_.now()) continue;
      if (stop.stop_requested()) break;
      if (clock_.now() >= end) {
        // A process already asked this pass waits for its next turn.
        resumeAt = askedThisProcess ? pid + 1 : pid;
        outOfTime = true;
        break;
      }
      askedThisProcess = true;
      const auto verdict = fingerprint_(candidate, stop);
      if (!verdict) continue;  // no answer at all: asked again next pass
      if (verdict->kind == RunnerVerdict::Kind::notRunner) {
        retries[candidate] = clock_.now() + retryAfter;
        continue;
      }
      verdicts[candidate] = *verdict;
      // One identified port settles the process; its remaining ports are not asked.
      break;
    }
    if (outOfTime) break;
  }
  // Also reached when the pass is cut short, so verdicts found up to then are published.
  named_.set(verdicts);
}

std::vector<DiscoveredRunner> RunnerFingerprintPoller::runners() const {
  // The targets may have changed since the last pass, so verdicts for candidates no longer listed
  // are left out here.
  const std::vector<RunnerCandidate> targets = targets_.get();
  const Verdicts named = named_.get();
  std::vector<DiscoveredRunner> found;
  for (const auto& [candidate, verdict] : named) {
    if (verdict.kind == RunnerVerdict::Kind::notRunner ||
        std::find(targets.begin(), targets.end(), candidate) == targets.end()) {
      continue;
    }
    found.push_back({candidate.pid, candidate.port, verdict.runnerKind, verdict.kind == RunnerVerdict::Kind::locked,
                     candidate.host});
  }
  // The host breaks ties so that the order never depends on the table's.
  std::sort(found.begin(), found.end(), [](const DiscoveredRunner& a, const DiscoveredRunner& b) {
    return std::tuple(a.pid, a.port, a.host) < std::tuple(b.pid, b.port, b.host);
  });
  return found;
}

std::vector<DiscoveredRunner> uniqueByKindAndPort(const std::vector<DiscoveredRunner>& runners) {
  std::set<std::pair<RunnerKind, std::int64_t>> seen;
  std::vector<DiscoveredRunner> unique;
  for (const DiscoveredRunner& runner : runners) {
    // The first runner of each pair wins, so the input order decides which pid and host are kept.
    if (seen.emplace(runner.kind, runner.port).second) unique.push_back(runner);
  }
  return unique;
}

}  // namespace vorbel
