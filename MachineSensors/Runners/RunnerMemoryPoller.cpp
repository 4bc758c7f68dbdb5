/*
 * Adds up the memory that the processes of each runner hold and keeps the results ready for a
 * sampler. The target list goes into one box; the polling task looks at it on every wake and, when
 * a reading is due, puts a whole new map of answers into a second box. Asking for the current
 * memory only joins the two boxes, so a slow region walk never holds the caller up.
 */
#include "MachineSensors/Runners/RunnerMemoryPoller.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "MachineSensors/Runners/PollingTask.h"

namespace vorbel {

// GPU bytes are added up across processes while file pages are not: two processes with 3 GB and 5
// GB of the same file resident count 5 GB for it.
std::optional<RunnerMemory> RunnerMemoryTarget::readMemory(const ProcessFilter& filter, const Owners& owners,
                                                           const ReadRegions& readRegions) const {
  const std::vector<std::int32_t> ordered(pids.begin(), pids.end());
  bool readAny = false;
  RunnerMemoryHeld held;
  std::map<MappedFileID, MappedModelFile> files;
  for (const std::int32_t pid : filter.allowedPIDs(ordered, owners)) {
    const auto reading = readRegions(pid);
    if (!reading) continue;  // ended meanwhile
    if (reading->denied) return RunnerMemory::cannotSee();
    readAny = true;
    // The sum stops at UINT64_MAX; a plain addition would wrap round to a small number.
    held.gpuBytes = held.gpuBytes > UINT64_MAX - reading->gpuBytes ? UINT64_MAX : held.gpuBytes + reading->gpuBytes;
    for (const auto& [id, file] : reading->files) {
      auto [slot, added] = files.try_emplace(id, file);
      if (!added) slot->second.residentBytes = std::max(slot->second.residentBytes, file.residentBytes);
    }
  }
  if (!readAny) return std::nullopt;
  for (auto& entry : files) held.files.push_back(std::move(entry.second));
  std::sort(held.files.begin(), held.files.end(), [](const MappedModelFile& a, const MappedModelFile& b) {
    return a.residentBytes != b.residentBytes ? a.residentBytes > b.residentBytes : a.name < b.name;
  });
  return RunnerMemory::held(std::move(held));
}

RunnerMemoryPoller::RunnerMemoryPoller(const Clock& clock, ProcessFilter filter, RunnerMemoryTarget::Owners owners,
                                       RunnerMemoryTarget::ReadRegions readRegions, Timing timing)
    : clock_(clock),
      filter_(std::move(filter)),
      owners_(std::move(owners)),
      readRegions_(std::move(readRegions)),
      timing_(timing) {
  task_ = startPolling(clock_, [this, progress = Progress(), lowered = false](std::stop_token stop) mutable {
    // On Linux this priority belongs to a single thread, so it has to be set from inside the task,
    // and once is enough.
    if (!lowered) {
      // Region walks are background work: below the sampler, like any utility task.
      ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
      lowered = true;
    }
    pass(progress, stop);
    return timing_.wakeEvery;
  });
}

RunnerMemoryPoller::RunnerMemoryPoller(const Clock& clock, ProcessFilter filter, RunnerMemoryTarget::Owners owners,
                                       RunnerMemoryTarget::ReadRegions readRegions)
    : RunnerMemoryPoller(clock, std::move(filter), std::move(owners), std::move(readRegions), Timing()) {}

RunnerMemoryPoller::~RunnerMemoryPoller() {
  // If the task wakes once more before the cancel, it finds an empty list and reads no process.
  targets_.set({});
  task_.cancel();
}

void RunnerMemoryPoller::pass(Progress& progress, std::stop_token stop) {
  const std::vector<RunnerMemoryTarget> targets = targets_.get();
  // With the default timing an unchanged list is reread on about every sixth wake, while a changed
  // one is read on the next wake.
  const bool due = !progress.seen || *progress.seen != targets || clock_.now() - progress.lastRead >= timing_.rereadAfter;
  progress.seen = targets;
  if (!due) return;
  filter_.resolveExcludedUIDs();  // tried again before every reading until it succeeds
  std::map<RunnerMemoryTarget, std::pair<RunnerMemory, Instant>> answers;
  for (const RunnerMemoryTarget& target : targets) {
    if (stop.stop_requested()) break;
    if (auto memory = target.readMemory(filter_, owners_, readRegions_)) {
      answers.insert_or_assign(target, std::pair(std::move(*memory), clock_.now()));
    }
  }
  // The map is replaced whole, so a target that gave no reading this time loses its earlier answer
  // too.
  answers_.set(std::move(answers));
  progress.lastRead = clock_.now();
}

std::map<RunnerMemoryTarget, RunnerMemory> RunnerMemoryPoller::currentMemory() const {
  return freshAnswers(targets_.get(), answers_.get(), clock_.now(), answerLifetime);
}

}  // namespace vorbel
