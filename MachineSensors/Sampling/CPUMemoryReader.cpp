#include "MachineSensors/Sampling/CPUMemoryReader.h"

#include <algorithm>

#include "MachineSensors/Sampling/Linux/MemInfo.h"
#include "MachineSensors/Sampling/Linux/ProcStat.h"

namespace vorbel {
namespace {

// How far a counter moved forward; one that went backwards did not move.
double advance(std::uint64_t was, std::uint64_t now) {
  return now > was ? static_cast<double>(now - was) : 0;
}

}  // namespace

CPUMemoryReader::CPUMemoryReader(const std::filesystem::path& root)
    : root_(root),
      stat_(root / "proc/stat"),
      meminfo_(root / "proc/meminfo"),
      pressure_(root / "proc/pressure/memory") {}

CPUMemoryReading CPUMemoryReader::read() {
  CPUMemoryReading reading;
  std::optional<std::vector<CPUTicks>> ticks;
  if (const auto text = stat_.read()) ticks = parseProcStatTicks(*text);
  if (ticks && !ticks->empty()) {
    if (const CoreClasses* classes = coreTypes(*ticks)) {
      reading.cores = coreLoads(previousTicks_, *ticks, *classes);
    }
  }
  if (const auto text = meminfo_.read()) {
    const MemInfo info = parseMemInfo(*text);
    std::optional<MemoryPressureLevel> level;
    if (const auto psi = pressure_.read()) level = parseMemoryPressureLevel(*psi);
    reading.memory = memoryStats(info, level);
    reading.swap = swapStats(info);
  }
  // Also after a failed read, so the next read starts afresh.
  previousTicks_ = std::move(ticks);
  return reading;
}

const CoreClasses* CPUMemoryReader::coreTypes(const std::vector<CPUTicks>& ticks) {
  if (decision_ == Decision::known) return &classes_;
  if (decision_ == Decision::unusable) return nullptr;
  const auto classes = readCoreClasses(root_);
  if (!classes) return nullptr;
  if (auto matched = matchCoreTypes(*classes, ticks)) {
    classes_ = std::move(*matched);
    decision_ = Decision::known;
    return &classes_;
  }
  decision_ = Decision::unusable;
  log_.error("Core types: the CPU topology and the per-CPU counters disagree, so no per-core "
             "load is reported");
  return nullptr;
}

std::optional<CoreClasses> CPUMemoryReader::matchCoreTypes(const CoreClasses& classes,
                                                           const std::vector<CPUTicks>& ticks) {
  if (classes.allAlike()) return classes;
  for (const CPUTicks& cpu : ticks) {
    if (!classes.types.contains(cpu.cpu)) return std::nullopt;
  }
  return classes;
}

std::vector<CoreStats> CPUMemoryReader::coreLoads(
    const std::optional<std::vector<CPUTicks>>& previous, const std::vector<CPUTicks>& current,
    const CoreClasses& classes) {
  if (!previous || previous->size() != current.size() || current.empty()) return {};
  const bool sameCPUs = std::equal(current.begin(), current.end(), previous->begin(),
                                   [](const CPUTicks& a, const CPUTicks& b) { return a.cpu == b.cpu; });
  if (!sameCPUs) return {};
  std::vector<CoreStats> cores;
  cores.reserve(current.size());
  for (std::size_t i = 0; i < current.size(); ++i) {
    CoreType type = CoreType::general;
    if (!classes.allAlike()) {
      const auto found = classes.types.find(current[i].cpu);
      if (found == classes.types.end()) continue;
      type = found->second;
    }
    const CPUTicks& was = (*previous)[i];
    const CPUTicks& now = current[i];
    const double busy = advance(was.user, now.user) + advance(was.system, now.system) +
                        advance(was.nice, now.nice);
    const double idle = advance(was.idle, now.idle) + advance(was.ioWait, now.ioWait);
    const double total = busy + idle;
    const double load = total <= 0 ? 0 : std::min(busy / total, 1.0);
    cores.push_back({.index = now.cpu, .type = type, .load = load, .clockMHz = std::nullopt});
  }
  return cores;
}

}  // namespace vorbel
