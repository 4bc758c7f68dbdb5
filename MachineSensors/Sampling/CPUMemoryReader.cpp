/*
 * Gives the load of each CPU between two successive reads, along with memory and swap figures.
 * read keeps the last counters in previousTicks_, so the first read, and the one after a failed
 * read, have no core loads. Core types are cached in classes_ together with the CPU list they were
 * decided for; needsDecision tells when that answer is stale and decide renews it.
 */
#include "MachineSensors/Sampling/CPUMemoryReader.h"

#include <algorithm>
#include <map>

#include "MachineSensors/Sampling/Linux/MemInfo.h"
#include "MachineSensors/Sampling/Linux/ProcStat.h"

namespace vorbel {
namespace {

// How far a counter moved forward; one that went backwards did not move.
double advance(std::uint64_t was, std::uint64_t now) {
  // Compared first because the unsigned difference would wrap to a huge number.
  return now > was ? static_cast<double>(now - was) : 0;
}

// A disagreement may only be the topology caught mid-change; about a minute of reads later it
// is looked at again.
constexpr int kReadsBeforeRetryingDisagreement = 60;

// Keeps the order of the counters; the comparison with decidedCPUs_ depends on it.
std::vector<std::int64_t> cpuNumbers(const std::vector<CPUTicks>& ticks) {
  std::vector<std::int64_t> cpus;
  cpus.reserve(ticks.size());
  for (const CPUTicks& cpu : ticks) cpus.push_back(cpu.cpu);
  return cpus;
}

}  // namespace

CPUMemoryReader::CPUMemoryReader(const std::filesystem::path& root)
    : root_(root),
      stat_(root / "proc/stat", KernelFile::Text::whole),
      meminfo_(root / "proc/meminfo", KernelFile::Text::whole),
      pressure_(root / "proc/pressure/memory", KernelFile::Text::whole) {}

CPUMemoryReading CPUMemoryReader::read() {
  CPUMemoryReading reading;
  std::optional<std::vector<CPUTicks>> ticks;
  if (const auto text = stat_.read()) ticks = parseProcStatTicks(*text);
  // Core types are settled even on the first read, when there are no earlier counters and
  // coreLoads returns nothing.
  if (ticks && !ticks->empty()) reading.cores = coreLoads(previousTicks_, *ticks, coreTypes(*ticks));
  if (const auto text = meminfo_.read()) {
    const MemInfo info = parseMemInfo(*text);
    std::optional<MemoryPressureLevel> level;
    // Without readable pressure data the level stays empty and the memory figures are still given.
    if (const auto psi = pressure_.read()) level = parseMemoryPressureLevel(*psi);
    reading.memory = memoryStats(info, level);
    reading.swap = swapStats(info);
  }
  // Also after a failed read, so the next read starts afresh.
  previousTicks_ = std::move(ticks);
  return reading;
}

// The reference is to classes_, which the next decision overwrites.
const CoreClasses& CPUMemoryReader::coreTypes(const std::vector<CPUTicks>& ticks) {
  std::vector<std::int64_t> cpus = cpuNumbers(ticks);
  if (needsDecision(cpus)) decide(ticks, std::move(cpus));
  return classes_;
}

bool CPUMemoryReader::needsDecision(const std::vector<std::int64_t>& cpus) {
  // Counts this read too, so after a disagreement the retry falls on the 60th read following the
  // decision.
  ++readsSinceDecision_;
  switch (decision_) {
    case Decision::unknown: return true;
    case Decision::known: return cpus != decidedCPUs_;
    case Decision::unusable:
      return cpus != decidedCPUs_ || readsSinceDecision_ >= kReadsBeforeRetryingDisagreement;
  }
  return true;
}

void CPUMemoryReader::decide(const std::vector<CPUTicks>& ticks, std::vector<std::int64_t> cpus) {
  // Taken before decision_ changes, so that a disagreement found again on a retry is not logged
  // again.
  const bool disagreedBefore = decision_ == Decision::unusable;
  decidedCPUs_ = std::move(cpus);
  readsSinceDecision_ = 0;
  const auto classes = readCoreClasses(root_);
  if (!classes) {
    // An unreadable topology is tried again on the next read. Until then the empty classes make
    // every CPU a general core.
    decision_ = Decision::unknown;
    classes_ = {};
    return;
  }
  // Kept even when the match below fails: CPUs that have a type still show it, and coreLoads
  // treats the rest as general.
  classes_ = *classes;
  if (matchCoreTypes(*classes, ticks)) {
    decision_ = Decision::known;
    return;
  }
  decision_ = Decision::unusable;
  if (disagreedBefore) return;
  log_.error("Core types: the CPU topology and the per-CPU counters disagree, so CPUs without a "
             "core type are shown as general cores");
}

std::optional<CoreClasses> CPUMemoryReader::matchCoreTypes(const CoreClasses& classes,
                                                           const std::vector<CPUTicks>& ticks) {
  // With all cores alike, a CPU missing from the types is no disagreement.
  if (classes.allAlike()) return classes;
  for (const CPUTicks& cpu : ticks) {
    // One running CPU without a type is enough to fail. The reverse, a type for a CPU without
    // counters, is accepted.
    if (!classes.types.contains(cpu.cpu)) return std::nullopt;
  }
  return classes;
}

std::vector<CoreStats> CPUMemoryReader::coreLoads(
    const std::optional<std::vector<CPUTicks>>& previous, const std::vector<CPUTicks>& current,
    const CoreClasses& classes) {
  if (!previous) return {};
  std::map<std::int64_t, const CPUTicks*> before;
  // Points into the previous counters, which outlive this map.
  for (const CPUTicks& cpu : *previous) before.emplace(cpu.cpu, &cpu);
  std::vector<CoreStats> cores;
  cores.reserve(current.size());
  for (const CPUTicks& now : current) {
    // A CPU that just came online has no interval yet; the others keep their loads.
    const auto was = before.find(now.cpu);
    if (was == before.end()) continue;
    const auto found = classes.types.find(now.cpu);
    const CoreType type = found == classes.types.end() ? CoreType::general : found->second;
    // Stolen time counts as busy and waiting for I/O as idle. Advances of 30 user, 10 system, 55
    // idle and 5 I/O wait give 40 of 100, a load of 0.4.
    const double busy = advance(was->second->user, now.user) + advance(was->second->system, now.system) +
                        advance(was->second->nice, now.nice) + advance(was->second->steal, now.steal);
    const double idle = advance(was->second->idle, now.idle) + advance(was->second->ioWait, now.ioWait);
    const double total = busy + idle;
    // When no counter moved, the load is 0 instead of a division by zero.
    const double load = total <= 0 ? 0 : std::min(busy / total, 1.0);
    cores.push_back({.index = now.cpu, .type = type, .load = load, .clockMHz = std::nullopt});
  }
  return cores;
}

}  // namespace vorbel
