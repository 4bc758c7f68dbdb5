#pragma once
// Per-core loads with their core classes, memory and swap, once per sampling tick. Every CPU
// the counters list gets a load (one that just came online from its second read on), so the
// whole CPU's load is always there; a CPU the topology
// gives no class is read as a general core. The classes are decided again whenever the set of
// CPUs changes; a topology that disagrees with the counters (say, read while a CPU came
// online) is logged once and looked at again now and then; one that cannot be read at all is
// read again on every tick.
#include <filesystem>
#include <optional>
#include <vector>

#include "MachineSensors/Sampling/CPUMemoryReading.h"
#include "MachineSensors/Sampling/CPUTicks.h"
#include "MachineSensors/Sampling/Linux/CPUTopology.h"
#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "Platform/Base/Log.h"

namespace vorbel {

class CPUMemoryReader {
 public:
  explicit CPUMemoryReader(const std::filesystem::path& root = "/");

  CPUMemoryReading read();

  // Loads since `previous` of the CPUs listed both times (a CPU that just came online gets its
  // load from the next read on); empty without previous counters. CPUs without a class are
  // `general` (all alike: every CPU is).
  static std::vector<CoreStats> coreLoads(const std::optional<std::vector<CPUTicks>>& previous,
                                          const std::vector<CPUTicks>& current,
                                          const CoreClasses& classes);
  // The classes when they cover every CPU of `ticks`; none when they disagree.
  static std::optional<CoreClasses> matchCoreTypes(const CoreClasses& classes,
                                                   const std::vector<CPUTicks>& ticks);

 private:
  enum class Decision { unknown, known, unusable };

  const CoreClasses& coreTypes(const std::vector<CPUTicks>& ticks);
  bool needsDecision(const std::vector<std::int64_t>& cpus);
  void decide(const std::vector<CPUTicks>& ticks, std::vector<std::int64_t> cpus);

  std::filesystem::path root_;
  KernelFile stat_;
  KernelFile meminfo_;
  KernelFile pressure_;
  Decision decision_ = Decision::unknown;
  CoreClasses classes_;  // empty (all alike) until the topology could be read
  std::vector<std::int64_t> decidedCPUs_;  // the CPUs the decision was taken for
  int readsSinceDecision_ = 0;
  std::optional<std::vector<CPUTicks>> previousTicks_;
  Logger log_{"CPUMemoryReader"};
};

}  // namespace vorbel
