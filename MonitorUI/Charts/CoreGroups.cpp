#include "MonitorUI/Charts/CoreGroups.h"

#include <algorithm>
#include <array>
#include <set>

namespace vorbel {

namespace {

constexpr std::array<CoreType, 4> kDisplayOrder{CoreType::superCore, CoreType::performanceCore,
                                                CoreType::efficiencyCore, CoreType::general};

}  // namespace

std::vector<std::pair<CoreType, std::vector<CoreStats>>> coreGroups(const std::vector<CoreStats>& readings) {
  std::set<std::int64_t> seen;
  std::vector<CoreStats> kept;
  for (const CoreStats& reading : readings) {
    if (seen.insert(reading.index).second) kept.push_back(reading);
  }
  std::stable_sort(kept.begin(), kept.end(), [](const CoreStats& a, const CoreStats& b) { return a.index < b.index; });
  std::vector<std::pair<CoreType, std::vector<CoreStats>>> groups;
  for (CoreType type : kDisplayOrder) {
    std::vector<CoreStats> ofType;
    std::copy_if(kept.begin(), kept.end(), std::back_inserter(ofType),
                 [type](const CoreStats& c) { return c.type == type; });
    if (!ofType.empty()) groups.emplace_back(type, std::move(ofType));
  }
  return groups;
}

std::vector<std::pair<CoreType, std::int64_t>> coreTypeCounts(const ChipProfile& chip) {
  std::vector<std::pair<CoreType, std::int64_t>> counts;
  for (CoreType type : kDisplayOrder) {
    // Placeholders are built one per core: never more than a machine can have.
    if (const auto count = chip.coreCount(type); count && *count > 0) {
      counts.emplace_back(type, std::min(*count, CPUStats::maxCores));
    }
  }
  return counts;
}

}  // namespace vorbel
