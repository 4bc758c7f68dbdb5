/*
 * Merges what the process scan, the background pollers and the GPU counters know into one state
 * for each runner. Every sample may rescan, hands each poller its new targets and takes whatever
 * fresh answers the pollers already hold, so a runner found just now can appear first and gain its
 * models and memory in later samples. Ticks, session, busy watches and GPU shares carry over
 * between samples, so the calls build on one another and their order matters.
 */
#include "MachineSensors/Runners/RunnerMonitor.h"

#include <algorithm>

#include "MachineSensors/Ollama/Linux/OllamaProcesses.h"
#include "MachineSensors/Ollama/OllamaEndpoint.h"
#include "MachineSensors/Ollama/OllamaEngineDefault.h"
#include "MachineSensors/Ollama/OllamaSwitch.h"
#include "MachineSensors/Runners/Linux/Smaps.h"
#include "MachineSensors/Runners/RunnerScanner.h"
#include "MachineSensors/Sampling/ExtraPortsBox.h"
#include "MachineSensors/Sampling/GPUTimeReader.h"

namespace vorbel {

namespace {

constexpr Duration kPollPeriod = std::chrono::seconds(5);

bool byRawValue(RunnerKind a, RunnerKind b) { return rawValue(a) < rawValue(b); }

// Ties under `less` are broken by the type's own order, which puts equal items side by side as
// std::unique needs. Items that tie but differ both stay, such as one port on two hosts.
template <class T>
void sortUnique(std::vector<T>& items, auto less) {
  std::sort(items.begin(), items.end(), [&](const T& a, const T& b) { return less(a, b) || (!less(b, a) && a < b); });
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

}  // namespace

// Gives none while the switch is off and otherwise its change count. A number lets later code ask
// whether this is still the same consent, not just whether the switch is on. Without a switch the
// answer is a constant 0.
RunnerMonitor::Consent RunnerMonitor::consentOf(std::shared_ptr<OllamaSwitch> ollamaSwitch) {
  return [ollamaSwitch]() -> std::optional<std::uint64_t> {
    if (!ollamaSwitch) return 0;
    const OllamaSwitch::State state = ollamaSwitch->state();
    if (!state.on) return std::nullopt;
    return state.changes;
  };
}

// A server without a supervisor is always wanted. A supervised one is wanted only while the
// consent it was stamped with equals the present one, so turning the switch off ends its claim
// without waiting for the next sample.
LlamaServerPoller::Wanted RunnerMonitor::wantedBy(Consent consent) {
  return [consent = std::move(consent)](const LlamaServerProcess& process) {
    return !process.supervisor || process.watchRevision == consent();
  };
}

RunnerMonitor::RunnerMonitor(std::shared_ptr<OllamaSwitch> ollamaSwitch, std::shared_ptr<ExtraPortsBox> extraPorts,
                             std::shared_ptr<ProcessListing> processes) {
  const Clock& clock = ContinuousClock::shared();
  RunnerProcessSystem system = liveRunnerProcessSystem(std::move(processes));
  system.bundledDefault = [](std::int32_t pid, std::uint64_t startedAt) {
    return OllamaEngineDefault::shared().confirmsNeverSleeps(pid, startedAt);
  };
  // Shared because std::function needs copyable closures; the closures stored in `parts_` keep the
  // scanner alive.
  auto scanner = std::make_shared<RunnerScanner>(
      ProcessFilter::standard(), std::move(system), [] { return currentOllamaEndpoint().port; },
      [extraPorts] { return extraPorts ? extraPorts->value() : std::vector<std::int64_t>{}; });
  auto gpu = std::make_shared<GPUTimeReader>(GPUTimeReader::live());

  // Has to be set before the server poller is made below, which takes a copy of it.
  parts_.consent = consentOf(ollamaSwitch);
  parts_.scan = [scanner, ollamaSwitch] { return scanner->scan(!ollamaSwitch || ollamaSwitch->isOn()); };
  parts_.gpuTime = [gpu](const std::set<std::int32_t>& pids) { return gpu->read(pids); };
  parts_.now = [] {
    return static_cast<std::uint64_t>(SuspendingClock::shared().now().time_since_epoch().count());
  };
  parts_.servers = std::make_unique<LlamaServerPoller>(clock, wantedBy(parts_.consent), LlamaServerPoller::liveClients());
  parts_.identities = std::make_unique<RunnerFingerprintPoller>(kPollPeriod, clock, RunnerFingerprintPoller::live(clock));
  parts_.models = std::make_unique<RunnerModelPoller>(
      kPollPeriod, clock, [](const RunnerModelTarget& target, std::stop_token stop) { return readRunnerModels(target, stop); });
  parts_.memory = std::make_unique<RunnerMemoryPoller>(
      clock, ProcessFilter::standard(), [](std::int32_t pid) { return processOwner(pid); },
      [](std::int32_t pid) { return readMappedRegions(pid); });
}

RunnerMonitor::RunnerMonitor(Parts parts) : parts_(std::move(parts)) {}

std::vector<DiscoveredRunner> RunnerMonitor::discoveredRunners() const {
  if (!parts_.identities) return {};
  return uniqueByKindAndPort(parts_.identities->runners());
}

// Servers without a known port cannot be asked, and runners already known to be locked are not
// asked again for their models.
std::vector<RunnerModelTarget> RunnerMonitor::modelTargets(const std::vector<DiscoveredRunner>& discovered) const {
  std::vector<RunnerModelTarget> targets;
  for (const LlamaServerProcess& server : latestScan_.llamaServers) {
    // The server's own loopback address, so one that listens on [::1] only is read too.
    if (server.port) targets.push_back({RunnerKind::llamaServer, *server.port, server.host});
  }
  for (const DiscoveredRunner& runner : discovered) {
    if (!runner.isLocked && runner.kind != RunnerKind::ollama) targets.push_back({runner.kind, runner.port, runner.host});
  }
  sortUnique(targets, [](const RunnerModelTarget& a, const RunnerModelTarget& b) {
    return a.port != b.port ? a.port < b.port : byRawValue(a.kind, b.kind);
  });
  return targets;
}

// The process set is part of a target's identity. The sample therefore looks answers up with a
// target built by this same function, and when an engine process joins or leaves, the earlier
// answer no longer matches.
RunnerMemoryTarget RunnerMonitor::memoryTarget(RunnerKind kind, std::int32_t pid) const {
  RunnerMemoryTarget target{kind, pid, {pid}};
  if (kind == RunnerKind::lmStudio) {
    if (const auto engines = latestScan_.lmStudioEngines.find(pid); engines != latestScan_.lmStudioEngines.end()) {
      target.pids.insert(engines->second.begin(), engines->second.end());
    }
  }
  return target;
}

std::vector<RunnerMemoryTarget> RunnerMonitor::memoryTargets(const std::vector<DiscoveredRunner>& discovered,
                                                             bool includingOllama) const {
  std::vector<RunnerMemoryTarget> targets;
  // All Ollama processes form one target under key 0, and an empty set makes no target.
  if (includingOllama && !latestScan_.ollamaPIDs.empty()) targets.push_back({RunnerKind::ollama, 0, latestScan_.ollamaPIDs});
  for (const LlamaServerProcess& server : latestScan_.llamaServers) targets.push_back(memoryTarget(RunnerKind::llamaServer, server.pid));
  for (const DiscoveredRunner& runner : discovered) targets.push_back(memoryTarget(runner.kind, runner.pid));
  sortUnique(targets, [](const RunnerMemoryTarget& a, const RunnerMemoryTarget& b) {
    return a.kind != b.kind ? byRawValue(a.kind, b.kind) : a.key < b.key;
  });
  return targets;
}

// Zero or one empty scan in a row gives `rescanEvery`, two give twice that, three four times, up
// to `rescanAtMost`. The loop stops at the cap, so a long run of empty scans cannot overflow the
// interval.
int RunnerMonitor::rescanInterval(int emptyScansInARow) {
  int interval = rescanEvery;
  for (int n = 1; n < emptyScansInARow && interval < rescanAtMost; ++n) interval *= 2;
  return std::min(interval, rescanAtMost);
}

std::vector<RunnerState> RunnerMonitor::sample(const std::optional<OllamaStats>& ollama) {
  // 1-3. Ollama's single model and the switch; a change starts a new session.
  const std::optional<std::uint64_t> consent = parts_.consent();
  // None means Ollama is switched off or gave no stats, which later leaves it out of the result.
  // An empty list still yields a state for it.
  const std::optional<std::vector<OllamaModel>> models =
      consent && ollama ? std::optional(ollama->models) : std::nullopt;
  std::optional<std::string> name, digest;
  // With several models loaded it would be unclear which one an engine serves, so both name and
  // digest stay empty. The digest is further limited to the llamacpp runner, and without it no
  // engine is watched.
  if (models && models->size() == 1) {
    name = models->front().name;
    if (models->front().runner == OllamaRunner::llamacpp) digest = models->front().digest;
  }
  const bool changed = name != currentModel_ || digest != currentDigest_ || consent != currentRevision_;
  if (changed) {
    // The new session number is stamped on the engine below, and the busy watch starts over
    // because its past belongs to the previous model or consent.
    ++session_;
    currentRevision_ = consent;
    currentModel_ = name;
    currentDigest_ = digest;
    ollamaWatch_ = RunnerBusyWatch();
  }
  // 4. Rescan when due.
  if (tick_ >= nextScan_ || changed) {
    latestScan_ = parts_.scan();
    // Any scan that finds something resets the count, and with it the interval.
    emptyScans_ = latestScan_ == RunnerScan{} ? emptyScans_ + 1 : 0;
    nextScan_ = tick_ + rescanInterval(emptyScans_);
  }

  // 5-6. The engine to watch, and every poller's targets.
  std::optional<LlamaServerProcess> engine;
  // The digest can be tied to a process only when there is exactly one engine. A digest also
  // implies consent, so the revision stamped here is never empty.
  if (digest && latestScan_.ollamaEngines.size() == 1) {
    engine = latestScan_.ollamaEngines.front();
    engine->modelDigest = digest;
    engine->session = session_;
    engine->watchRevision = consent;
  }
  std::vector<LlamaServerProcess> servers = latestScan_.llamaServers;
  if (engine) servers.push_back(*engine);
  parts_.servers->setTargets(std::move(servers));
  parts_.identities->setTargets(latestScan_.candidates);
  // Read after the identity poller has its new candidates, and then used for the model targets,
  // the memory targets and the states alike, so all three describe the same runners.
  const std::vector<DiscoveredRunner> discovered = discoveredRunners();
  parts_.models->setTargets(modelTargets(discovered));
  // Taken after the new targets are set, so replies of runners that have just left the list are
  // not used.
  const auto modelReplies = parts_.models->currentAnswers();
  parts_.memory->setTargets(memoryTargets(discovered, models.has_value()));
  const auto memory = parts_.memory->currentMemory();
  const auto memoryOf = [&](const RunnerMemoryTarget& target) -> std::optional<RunnerMemory> {
    const auto found = memory.find(target);
    return found == memory.end() ? std::nullopt : std::optional(found->second);
  };
  ++tick_;

  // 8-9. The servers' answers, and GPU time for those left to it.
  const auto answers = parts_.servers->currentAnswers();
  const bool ollamaOnGPU =
      models && std::any_of(models->begin(), models->end(), [](const OllamaModel& m) { return m.vramBytes != 0; });
  std::set<std::int32_t> gpuSet, gpuServers;
  // A server is measured by GPU time only when its own answer asks for it; one that has not
  // answered yet is not.
  for (const LlamaServerProcess& server : latestScan_.llamaServers) {
    const auto answer = answers.find(server.pid);
    if (answer != answers.end() && answer->second.useGPUTime) gpuServers.insert(server.pid);
  }
  // The servers' set is kept apart from the combined one because it also decides further down
  // which server watches survive.
  gpuSet = gpuServers;
  if (ollamaOnGPU) gpuSet.insert(latestScan_.ollamaPIDs.begin(), latestScan_.ollamaPIDs.end());
  const auto times = gpuSet.empty() ? std::nullopt : parts_.gpuTime(gpuSet);
  if (times) {
    tracker_.record(*times, parts_.now());
  } else {
    // Without a reading the tracker starts afresh, so the next one is not compared with figures
    // from before the gap.
    tracker_ = GPUShareTracker();
  }

  std::vector<RunnerState> states;
  // 10. Ollama.
  if (models) {
    RunnerState state{RunnerKind::ollama};
    if (ollamaOnGPU) {
      state.status = ollamaWatch_.update(tracker_.share(latestScan_.ollamaPIDs));
    } else {
      // Off the GPU there is no share to judge by: no models means idle, and models without GPU
      // memory mean unknown.
      ollamaWatch_ = RunnerBusyWatch();
      state.status = models->empty() ? RunnerStatus::idle : RunnerStatus::unknown;
    }
    if (engine) {
      const auto answer = answers.find(engine->pid);
      // The engine's own answer replaces the GPU estimate, but only when it says something
      // definite. If it defers to GPU time or is unknown, the estimate stands.
      if (answer != answers.end() && !answer->second.useGPUTime && answer->second.status != RunnerStatus::unknown) {
        state.status = answer->second.status;
        state.tokensPerSecond = answer->second.tokensPerSecond;
      }
    }
    // No visible Ollama process is reported as memory that cannot be seen, whereas a target
    // without a fresh answer gives no memory value.
    state.memory = latestScan_.ollamaPIDs.empty() ? std::optional(RunnerMemory::cannotSee())
                                                  : memoryOf({RunnerKind::ollama, 0, latestScan_.ollamaPIDs});
    states.push_back(std::move(state));
  }

  // 11-12. The stand-alone llama-servers.
  std::erase_if(serverWatches_, [&](const auto& entry) { return !gpuServers.contains(entry.first); });
  for (const LlamaServerProcess& server : latestScan_.llamaServers) {
    RunnerState state{RunnerKind::llamaServer};
    if (const auto answer = answers.find(server.pid); answer != answers.end()) {
      if (answer->second.useGPUTime) {
        // The watch is created on first use and lasts as long as the server keeps deferring to GPU
        // time.
        state.status = serverWatches_[server.pid].update(tracker_.share({server.pid}));
      } else {
        state.status = answer->second.status;
        state.tokensPerSecond = answer->second.tokensPerSecond;
      }
    }
    if (server.port) {
      const auto reply = modelReplies.find({RunnerKind::llamaServer, *server.port, server.host});
      if (reply != modelReplies.end() && reply->second.locked) {
        // A refused model list does not hide a status that the server poller already found; it
        // only fills in an unknown one.
        if (state.status == RunnerStatus::unknown) state.status = RunnerStatus::locked;
      } else if (reply != modelReplies.end()) {
        state.models = reply->second.models;
      }
    }
    state.memory = memoryOf(memoryTarget(RunnerKind::llamaServer, server.pid));
    states.push_back(std::move(state));
  }

  // 13. The fingerprinted runners.
  for (const DiscoveredRunner& runner : discovered) {
    // Nothing here measures how busy these runners are, so their status is either locked or
    // unknown.
    RunnerState state{runner.kind, runner.isLocked ? RunnerStatus::locked : RunnerStatus::unknown};
    if (const auto reply = modelReplies.find({runner.kind, runner.port, runner.host}); reply != modelReplies.end()) {
      // A runner that was open when identified can still refuse its model list, and that is enough
      // to show it as locked.
      if (reply->second.locked) {
        state.status = RunnerStatus::locked;
      } else {
        state.models = reply->second.models;
      }
    }
    state.memory = memoryOf(memoryTarget(runner.kind, runner.pid));
    states.push_back(std::move(state));
  }
  return states;
}

}  // namespace vorbel
