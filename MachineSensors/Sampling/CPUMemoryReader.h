#pragma once
// Per-core loads with their core classes, memory and swap, once per sampling tick. Core
// classes are decided once: known, or found to disagree with the CPU counters (then no
// per-core loads for the reader's life, logged once); while the topology cannot be read at
// all the decision waits for a later read.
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

  // Loads since `previous`: empty without previous counters or when the CPUs differ; CPUs
  // without a class are skipped (all alike: every CPU is `general`).
  static std::vector<CoreStats> coreLoads(const std::optional<std::vector<CPUTicks>>& previous,
                                          const std::vector<CPUTicks>& current,
                                          const CoreClasses& classes);
  // The classes when they cover every CPU of `ticks`; none when they disagree.
  static std::optional<CoreClasses> matchCoreTypes(const CoreClasses& classes,
                                                   const std::vector<CPUTicks>& ticks);

 private:
  enum class Decision { unknown, known, unusable };

  const CoreClasses* coreTypes(const std::vector<CPUTicks>& ticks);

  std::filesystem::path root_;
  KernelFile stat_;
  KernelFile meminfo_;
  KernelFile pressure_;
  Decision decision_ = Decision::unknown;
  CoreClasses classes_;
  std::optional<std::vector<CPUTicks>> previousTicks_;
  Logger log_{"CPUMemoryReader"};
};

}  // namespace vorbel
