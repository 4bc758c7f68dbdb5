#include "MonitorUI/Charts/CoreGroups.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace vorbel {

namespace {

constexpr std::array<CoreType, 4> kDisplayOrder{CoreType::superCore, CoreType::performanceCore,
                                                CoreType::efficiencyCore, CoreType::general};

// Where each core's first reading lies in `readings`, in the order of the cores' indices: no
// reading is copied (a tile groups a machine's cores with every sample).
std::vector<std::size_t> firstReadings(const std::vector<CoreStats>& readings) {
  std::vector<std::size_t> order(readings.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto index = [&](std::size_t at) { return readings[at].index; };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return index(a) < index(b); });
  order.erase(std::unique(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return index(a) == index(b); }),
              order.end());
  return order;
}

// What `take` gives of each core's first reading, by type in display order and by index within.
template <class Take>
auto grouped(const std::vector<CoreStats>& readings, Take take) {
  using Taken = decltype(take(std::declval<const CoreStats&>()));
  const std::vector<std::size_t> order = firstReadings(readings);
  std::vector<std::pair<CoreType, std::vector<Taken>>> groups;
  for (CoreType type : kDisplayOrder) {
    std::vector<Taken> ofType;
    for (std::size_t at : order)
      if (readings[at].type == type) ofType.push_back(take(readings[at]));
    if (!ofType.empty()) groups.emplace_back(type, std::move(ofType));
  }
  return groups;
}

}  // namespace

std::vector<std::pair<CoreType, std::vector<CoreStats>>> coreGroups(const std::vector<CoreStats>& readings) {
  return grouped(readings, [](const CoreStats& reading) { return reading; });
}

std::vector<std::pair<CoreType, std::vector<std::int64_t>>> coreIndexGroups(const std::vector<CoreStats>& readings) {
  return grouped(readings, [](const CoreStats& reading) { return reading.index; });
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
