#pragma once
// Watches the local AI runners for the sampler, one sample per tick. A sample never waits for a
// network answer: it rescans the processes when due (every fifth sample, less often while no
// runner is found, and when Ollama's model or the watch switch changes), hands the pollers
// their targets, takes their latest answers,
// measures GPU shares and merges it all into one state per runner: Ollama first, then the
// stand-alone llama-servers, then the runners found by their fingerprints.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "MachineSensors/Runners/LlamaServerPoller.h"
#include "MachineSensors/Runners/RunnerBusyWatch.h"
#include "MachineSensors/Runners/RunnerFingerprintPoller.h"
#include "MachineSensors/Runners/RunnerMemoryPoller.h"
#include "MachineSensors/Runners/RunnerModelPoller.h"
#include "MachineSensors/Runners/RunnerScan.h"
#include "MachineSensors/Sampling/GPUShareTracker.h"
#include "ZidedezUzar/LocalAI/RunnerState.h"
#include "ZidedezUzar/Snapshot/OllamaStats.h"

namespace vorbel {

class ExtraPortsBox;
class OllamaSwitch;
class ProcessListing;

class RunnerMonitor {
 public:
  // None while watching Ollama is off, else the switch's change counter, so that turning it off
  // and on again gives a new value.
  using Consent = std::function<std::optional<std::uint64_t>()>;
  using GPUTime = std::function<std::optional<std::map<std::int32_t, std::uint64_t>>(const std::set<std::int32_t>&)>;

  struct Parts {
    Consent consent;
    std::function<RunnerScan()> scan;  // reads the switch itself
    GPUTime gpuTime;
    // Nanoseconds of a clock that stops while the machine sleeps, as GPU counters do.
    std::function<std::uint64_t()> now;
    std::unique_ptr<LlamaServerPoller> servers;
    std::unique_ptr<RunnerFingerprintPoller> identities;
    std::unique_ptr<RunnerModelPoller> models;
    std::unique_ptr<RunnerMemoryPoller> memory;
  };

  // Samples between two scans: every fifth while a scan finds runners; while none is found the
  // wait doubles, up to `rescanAtMost`. A change of Ollama's model or of the switch always
  // rescans.
  static constexpr int rescanEvery = 5;
  static constexpr int rescanAtMost = 30;
  static int rescanInterval(int emptyScansInARow);

  // The live monitor over this machine's processes, GPU clients and loopback servers; its scans
  // take their pids from `processes` when given (the listing of the sampler's tick).
  RunnerMonitor(std::shared_ptr<OllamaSwitch> ollamaSwitch, std::shared_ptr<ExtraPortsBox> extraPorts,
                std::shared_ptr<ProcessListing> processes = nullptr);
  explicit RunnerMonitor(Parts parts);

  // The runners for this tick, given Ollama's newest statistics (none: no model list).
  std::vector<RunnerState> sample(const std::optional<OllamaStats>& ollama);

  // The fingerprinted runners, one per kind and port.
  std::vector<DiscoveredRunner> discoveredRunners() const;

  // The consent of a switch (always on without one).
  static Consent consentOf(std::shared_ptr<OllamaSwitch> ollamaSwitch);
  // The llama-server poller's check: a stand-alone server is always wanted, an Ollama engine
  // while it was stamped with the current consent.
  static LlamaServerPoller::Wanted wantedBy(Consent consent);

 private:
  std::vector<RunnerModelTarget> modelTargets(const std::vector<DiscoveredRunner>& discovered) const;
  std::vector<RunnerMemoryTarget> memoryTargets(const std::vector<DiscoveredRunner>& discovered,
                                                bool includingOllama) const;
  RunnerMemoryTarget memoryTarget(RunnerKind kind, std::int32_t pid) const;

  Parts parts_;
  std::int64_t tick_ = 0;
  std::int64_t nextScan_ = 0;
  int emptyScans_ = 0;
  RunnerScan latestScan_;
  GPUShareTracker tracker_;
  RunnerBusyWatch ollamaWatch_;
  std::map<std::int32_t, RunnerBusyWatch> serverWatches_;
  std::optional<std::string> currentModel_;
  std::optional<std::string> currentDigest_;
  std::optional<std::uint64_t> currentRevision_ = 0;
  std::uint64_t session_ = 0;
};

}  // namespace vorbel
