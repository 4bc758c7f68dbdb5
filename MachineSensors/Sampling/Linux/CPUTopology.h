#pragma once
// The classes of this machine's cores as the kernel describes them: the hybrid PMUs of Intel
// processors (cpu_core, cpu_atom, cpu_lowpower) or the relative capacity of each CPU on
// big.LITTLE designs. Every reader takes the root folder, so tests run on fixture trees.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Snapshot/CoreType.h"

namespace vorbel {

struct CoreClasses {
  // The class of each CPU by logical number; empty when all cores are alike.
  std::map<std::int64_t, CoreType> types;

  bool allAlike() const { return types.empty(); }
  bool operator==(const CoreClasses&) const = default;
};

// None when the CPU topology folder cannot be read at all.
std::optional<CoreClasses> readCoreClasses(const std::filesystem::path& root);

// The performance levels, fastest first, as ("Performance" | "Efficiency", logical CPU count);
// empty when all cores are alike.
std::vector<ChipProfile::PerfLevel> perfLevels(const CoreClasses& classes);

// Distinct physical cores (package and core id pairs of /proc/cpuinfo); none when unknown.
std::optional<std::int64_t> readPhysicalCoreCount(const std::filesystem::path& root);

}  // namespace vorbel
