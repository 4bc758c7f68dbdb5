/*
 * Sorts core records and the chip's core counts into one fixed order of core types, so that what
 * is built from either lines up. Both functions hold no state and leave out types with nothing to
 * show.
 */
#include "MonitorUI/MenuBar/StripCoreGroups.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace vorbel::strip_detail {
namespace {
constexpr std::array<CoreType, 4> kOrder{CoreType::superCore, CoreType::performanceCore, CoreType::efficiencyCore,
                                         CoreType::general};
}

std::vector<std::pair<CoreType, std::vector<CoreStats>>> coreGroups(const std::vector<CoreStats>& cores) {
  std::unordered_set<std::int64_t> seen;
  std::vector<CoreStats> unique;
  for (const CoreStats& core : cores) {
    // Duplicates go before the grouping, so an index listed under two types appears once.
    if (seen.insert(core.index).second) unique.push_back(core);
  }
  std::vector<std::pair<CoreType, std::vector<CoreStats>>> groups;
  for (CoreType type : kOrder) {
    std::vector<CoreStats> group;
    for (const CoreStats& core : unique) {
      // A core whose type is not in kOrder ends up in no group.
      if (core.type == type) group.push_back(core);
    }
    if (group.empty()) continue;
    std::stable_sort(group.begin(), group.end(), [](const CoreStats& a, const CoreStats& b) { return a.index < b.index; });
    groups.emplace_back(type, std::move(group));
  }
  return groups;
}

std::vector<std::pair<CoreType, std::int64_t>> coreTypeCounts(const ChipProfile& chip) {
  std::vector<std::pair<CoreType, std::int64_t>> counts;
  for (CoreType type : kOrder) {
    auto count = chip.coreCount(type);
    if (count && *count > 0) counts.emplace_back(type, *count);
  }
  return counts;
}

}  // namespace vorbel::strip_detail
