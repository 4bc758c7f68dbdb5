#pragma once
// Measures the memory local runners hold, from outside them: the resident pages of the model
// files their processes map and of the memory they share with the GPU. The reading runs in a
// task of its own, when the targets change and otherwise every 30 seconds; a sample only takes
// the answers younger than 65 seconds.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "MachineSensors/LocalServers/LatestValue.h"
#include "MachineSensors/Runners/MappedRegions.h"
#include "MachineSensors/Sampling/ProcessFilter.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/Task.h"
#include "ZidedezUzar/LocalAI/RunnerKind.h"
#include "ZidedezUzar/LocalAI/RunnerMemory.h"

namespace vorbel {

// One runner whose memory is read: its kind, a key telling runners of one kind apart (the main
// process id, 0 for Ollama) and the processes whose memory counts.
struct RunnerMemoryTarget {
  using Owners = std::function<std::optional<ProcessOwner>(std::int32_t)>;
  using ReadRegions = std::function<std::optional<RegionReading>(std::int32_t)>;

  RunnerKind kind = RunnerKind::ollama;
  std::int32_t key = 0;
  std::set<std::int32_t> pids;

  // The memory of the allowed processes: cannotSee as soon as one refuses; a file mapped by
  // several of them counts once, at its largest residency; none when no process could be read.
  std::optional<RunnerMemory> readMemory(const ProcessFilter& filter, const Owners& owners,
                                         const ReadRegions& readRegions) const;

  bool operator==(const RunnerMemoryTarget&) const = default;
  auto operator<=>(const RunnerMemoryTarget&) const = default;
};

class RunnerMemoryPoller {
 public:
  struct Timing {
    Duration rereadAfter = std::chrono::seconds(30);
    Duration wakeEvery = std::chrono::seconds(5);
  };
  static constexpr Duration answerLifetime = std::chrono::seconds(65);

  // The task starts at once, at a lower priority than the sampler.
  RunnerMemoryPoller(const Clock& clock, ProcessFilter filter, RunnerMemoryTarget::Owners owners,
                     RunnerMemoryTarget::ReadRegions readRegions, Timing timing);
  RunnerMemoryPoller(const Clock& clock, ProcessFilter filter, RunnerMemoryTarget::Owners owners,
                     RunnerMemoryTarget::ReadRegions readRegions);
  ~RunnerMemoryPoller();
  RunnerMemoryPoller(const RunnerMemoryPoller&) = delete;
  RunnerMemoryPoller& operator=(const RunnerMemoryPoller&) = delete;

  void setTargets(std::vector<RunnerMemoryTarget> targets) { targets_.set(std::move(targets)); }
  // The answers younger than 65 s of the targets still listed. Makes no system call.
  std::map<RunnerMemoryTarget, RunnerMemory> currentMemory() const;

 private:
  struct Progress {
    std::optional<std::vector<RunnerMemoryTarget>> seen;  // none before the first pass
    Instant lastRead{};
  };
  void pass(Progress& progress, std::stop_token stop);

  const Clock& clock_;
  ProcessFilter filter_;  // touched only by the task
  RunnerMemoryTarget::Owners owners_;
  RunnerMemoryTarget::ReadRegions readRegions_;
  Timing timing_;
  LatestValue<std::vector<RunnerMemoryTarget>> targets_;
  LatestValue<std::map<RunnerMemoryTarget, std::pair<RunnerMemory, Instant>>> answers_;
  Task task_;  // last: ends before the boxes go
};

}  // namespace vorbel
