/*
 * Sorts the CPUs into performance and efficiency cores, then counts the cores per class and the
 * physical cores. Classes come from the hybrid PMU lists when one of them names a CPU, else from
 * comparing capacities. An empty class map means the cores are alike, while none means the list of
 * present CPUs could not be read. The physical count is independent of this and comes from
 * /proc/cpuinfo.
 */
#include "MachineSensors/Sampling/Linux/CPUTopology.h"

#include <set>
#include <string>

#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"

namespace vorbel {
namespace {

namespace fs = std::filesystem;

// Hybrid x86 processors expose one PMU per core class, each listing its CPUs.
std::optional<CoreClasses> hybridPMUClasses(const fs::path& root) {
  static constexpr std::pair<const char*, CoreType> pmus[] = {
      {"cpu_core", CoreType::performanceCore},
      {"cpu_atom", CoreType::efficiencyCore},
      {"cpu_lowpower", CoreType::efficiencyCore},
  };
  CoreClasses classes;
  for (const auto& [pmu, type] : pmus) {
    const auto text = readKernelText(root / "sys/devices" / pmu / "cpus");
    if (!text) continue;
    const auto cpus = KernelText::cpuList(*text);
    if (!cpus) continue;
    // emplace keeps the first class, so a CPU named by two PMUs gets that of the earlier table
    // row.
    for (std::int64_t cpu : *cpus) classes.types.emplace(cpu, type);
  }
  // None, unlike an empty result, makes readCoreClasses go on to the capacities.
  if (classes.types.empty()) return std::nullopt;
  return classes;
}

// big.LITTLE: the CPUs of the lowest capacity are efficiency cores, all faster ones
// performance cores. Equal capacities, or any CPU without one, mean the cores are alike.
CoreClasses capacityClasses(const std::vector<std::int64_t>& cpus, const fs::path& cpuFolder) {
  std::map<std::int64_t, std::uint64_t> capacities;
  for (std::int64_t cpu : cpus) {
    const auto text = readKernelText(cpuFolder / ("cpu" + std::to_string(cpu)) / "cpu_capacity");
    const auto capacity = text ? KernelText::unsignedNumber(*text) : std::nullopt;
    // A partial set of capacities could put the dividing line in the wrong place, so one gap gives
    // up the split.
    if (!capacity) return {};
    capacities.emplace(cpu, *capacity);
  }
  std::uint64_t lowest = UINT64_MAX, highest = 0;
  for (const auto& [cpu, capacity] : capacities) {
    lowest = std::min(lowest, capacity);
    highest = std::max(highest, capacity);
  }
  CoreClasses classes;
  if (capacities.empty() || lowest == highest) return classes;
  for (const auto& [cpu, capacity] : capacities) {
    // With capacities 446, 871 and 1024, the CPUs at 446 become efficiency cores and those at 871
    // and 1024 performance cores.
    classes.types.emplace(cpu, capacity == lowest ? CoreType::efficiencyCore
                                                  : CoreType::performanceCore);
  }
  return classes;
}

}  // namespace

std::optional<CoreClasses> readCoreClasses(const fs::path& root) {
  const fs::path cpuFolder = root / "sys/devices/system/cpu";
  // This list is read before the PMUs, so without it the result is none even where PMU files
  // exist.
  const auto present = readKernelText(cpuFolder / "present");
  const auto cpus = present ? KernelText::cpuList(*present) : std::nullopt;
  if (!cpus) return std::nullopt;
  if (auto hybrid = hybridPMUClasses(root)) return hybrid;
  return capacityClasses(*cpus, cpuFolder);
}

std::vector<ChipProfile::PerfLevel> perfLevels(const CoreClasses& classes) {
  std::int64_t performance = 0, efficiency = 0;
  for (const auto& [cpu, type] : classes.types) {
    (type == CoreType::efficiencyCore ? efficiency : performance) += 1;
  }
  std::vector<ChipProfile::PerfLevel> levels;
  if (performance > 0) levels.push_back({"Performance", performance});
  if (efficiency > 0) levels.push_back({"Efficiency", efficiency});
  return levels;
}

std::optional<std::int64_t> readPhysicalCoreCount(const fs::path& root) {
  const auto text = readKernelText(root / "proc/cpuinfo");
  if (!text) return std::nullopt;
  // Core ids repeat across packages and threads of a core share one, so the pair is counted: two
  // packages with cores 0 and 1 and two threads per core list 8 processors but give 4 pairs. The
  // views point into `text`, which must outlive the set.
  std::set<std::pair<std::string_view, std::string_view>> cores;
  std::int64_t processors = 0;
  // Carries over from line to line, so "physical id" has to precede the "core id" it belongs to.
  std::string_view package;
  for (const auto& [key, value] : KernelText::colonFields(*text)) {
    if (key == "processor") {
      ++processors;
    } else if (key == "physical id") {
      package = value;
    } else if (key == "core id") {
      cores.emplace(package, value);
    }
  }
  if (!cores.empty()) return static_cast<std::int64_t>(cores.size());
  // Without core ids the logical processors stand in for the physical cores.
  if (processors > 0) return processors;
  return std::nullopt;
}

}  // namespace vorbel
