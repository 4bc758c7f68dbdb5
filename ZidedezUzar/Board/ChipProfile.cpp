/*
 * Builds the profile of a reported chip by joining a fixed table with the core levels the system
 * reports. `matching` finds the row by name, copies its thresholds and limits, and fills the
 * counts from the levels. The rows are function-local statics, built on first use, so `known` can
 * draw on the other accessors without depending on initialization order. `coreCount` and
 * `matching` reach the count fields through the same `countField` mapping.
 */
#include "ZidedezUzar/Board/ChipProfile.h"

#include <algorithm>
#include <numeric>

namespace vorbel {

namespace {

// Every chip, the fallback included, is warm at 90 °C and hot at 100 °C.
constexpr HeatThresholds kDieThresholdsF{194, 212};

// Limits and counts start out empty, which means not known rather than zero. The thresholds are in
// Fahrenheit: 90 × 9 / 5 + 32 = 194.
ChipProfile row(std::string name) {
  ChipProfile chip;
  chip.name = std::move(name);
  chip.cpuTempF = kDieThresholdsF;
  chip.gpuTempF = kDieThresholdsF;
  return chip;
}

ChipProfile withPackageLimit(ChipProfile chip, double watts) {
  chip.cpuPackageLimitWatts = watts;
  return chip;
}

// The count field of a class; none for `general`.
template <class Chip>
auto countField(Chip& chip, CoreType type) -> decltype(&chip.superCores) {
  // `Chip` may be const or not, so `matching` can write through the pointer while `coreCount` only
  // reads. Callers must rule out `general` before dereferencing.
  switch (type) {
    case CoreType::superCore: return &chip.superCores;
    case CoreType::performanceCore: return &chip.performanceCores;
    case CoreType::efficiencyCore: return &chip.efficiencyCores;
    case CoreType::general: return nullptr;
  }
  return nullptr;
}

// The levels' classes when they name distinct classes in display order (at least two of
// them, every one a class); none otherwise.
std::optional<std::vector<CoreType>> levelClasses(const std::vector<ChipProfile::PerfLevel>& levels) {
  if (levels.size() < 2) return std::nullopt;
  std::vector<CoreType> types;
  for (const auto& level : levels) {
    const auto type = coreTypeForPerfLevelName(level.name);
    // One unrecognized name rejects all the levels, so a profile never carries counts for just
    // some of them.
    if (!type) return std::nullopt;
    types.push_back(*type);
  }
  // Distinct and in display order: each type's rank is strictly above the one before.
  const auto rank = [](CoreType type) {
    return std::find(coreTypeClasses.begin(), coreTypeClasses.end(), type) - coreTypeClasses.begin();
  };
  // A strictly rising rank rules out repeats and wrong order in one test: ranks 0, 2 pass, while
  // 1, 1 and 2, 0 fail.
  for (std::size_t i = 1; i < types.size(); ++i) {
    if (rank(types[i]) <= rank(types[i - 1])) return std::nullopt;
  }
  return types;
}

}  // namespace

const ChipProfile& ChipProfile::unknown() {
  static const ChipProfile chip = row("Processor");
  return chip;
}

const std::vector<ChipProfile>& ChipProfile::m1ToM4() {
  static const std::vector<ChipProfile> chips{
      row("M1"),     row("M1 Pro"),     row("M1 Max"), row("M1 Ultra"),
      withPackageLimit(row("M2"), 35),  row("M2 Pro"), row("M2 Max"),
      row("M2 Ultra"), row("M3"),       row("M3 Pro"), row("M3 Max"),
      row("M3 Ultra"), row("M4"),       withPackageLimit(row("M4 Pro"), 52),
      row("M4 Max"),
  };
  return chips;
}

const ChipProfile& ChipProfile::m5Pro() {
  static const ChipProfile chip = [] {
    ChipProfile c = withPackageLimit(row("M5 Pro"), 50);
    c.superCores = 6;
    c.performanceCores = 12;
    // Must stay the sum of the class counts, 6 + 12.
    c.totalCores = 18;
    c.superFullSpeedMHz = 4608;
    return c;
  }();
  return chip;
}

const ChipProfile& ChipProfile::m6() {
  static const ChipProfile chip = [] {
    ChipProfile c = row("M6");
    c.superCores = 2;
    c.performanceCores = 4;
    c.efficiencyCores = 6;
    c.totalCores = 12;
    return c;
  }();
  return chip;
}

const std::vector<ChipProfile>& ChipProfile::known() {
  static const std::vector<ChipProfile> chips = [] {
    std::vector<ChipProfile> all{m5Pro(), m6()};
    // Both calls return the same static vector, so the two iterators form a valid range.
    all.insert(all.end(), m1ToM4().begin(), m1ToM4().end());
    return all;
  }();
  return chips;
}

ChipProfile ChipProfile::matching(std::string_view name, const std::vector<PerfLevel>& levels,
                                  std::optional<std::int64_t> totalCores) {
  const auto& table = known();
  // The name must match in full: "M2 Pro" does not fall back to the "M2" row, and an unlisted chip
  // gets the constants of `unknown`.
  const auto found = std::find_if(table.begin(), table.end(),
                                  [&](const ChipProfile& chip) { return chip.name == name; });
  const ChipProfile& base = found != table.end() ? *found : unknown();

  // Thresholds and limits come from the table row; counts only from what the system reports.
  ChipProfile chip = row(name.empty() ? base.name : std::string(name));
  chip.cpuTempF = base.cpuTempF;
  chip.gpuTempF = base.gpuTempF;
  chip.cpuPackageLimitWatts = base.cpuPackageLimitWatts;
  chip.gpuLimitWatts = base.gpuLimitWatts;
  chip.gpuWorkingSetBytes = base.gpuWorkingSetBytes;

  if (const auto classes = levelClasses(levels)) {
    // `levelClasses` keeps the order of the levels, so index i means the same level in both lists.
    for (std::size_t i = 0; i < classes->size(); ++i) {
      *countField(chip, (*classes)[i]) = levels[i].cores;
    }
    // A full speed for super cores has meaning only when the system reports such cores.
    if (chip.superCores) chip.superFullSpeedMHz = base.superFullSpeedMHz;
  }

  if (totalCores) {
    chip.totalCores = totalCores;
  } else {
    // The sum works even when the levels were rejected as classes: 6 and 12 cores still give 18.
    // With no levels the sum is 0 and the total stays empty.
    const std::int64_t sum = std::accumulate(
        levels.begin(), levels.end(), std::int64_t{0},
        [](std::int64_t total, const PerfLevel& level) { return total + level.cores; });
    if (sum >= 1) chip.totalCores = sum;
  }
  return chip;
}

std::vector<CoreType> ChipProfile::coreClasses() const {
  std::vector<CoreType> classes;
  for (CoreType type : coreTypeClasses) {
    if (coreCount(type)) classes.push_back(type);
  }
  return classes;
}

std::optional<std::int64_t> ChipProfile::coreCount(CoreType type) const {
  if (type == CoreType::general) {
    // `hasCoreClasses` calls back into this method for each entry of `coreTypeClasses`, so that
    // list must not contain `general`, or the calls would never end.
    return hasCoreClasses() ? std::nullopt : totalCores;
  }
  return *countField(*this, type);
}

}  // namespace vorbel
