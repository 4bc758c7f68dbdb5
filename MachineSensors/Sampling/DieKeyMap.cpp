/*
 * Picks out CPU and GPU die temperatures among raw readings and plans which keys to read next.
 * DieKeyMap names the CPU keys by cluster and turns raw values into readings. DieKeySchedule then
 * works in a cycle: selection() says what to read, and record() takes the result and sets up the
 * next choice. With no hot keys yet, the first selection is a full read.
 */
#include "MachineSensors/Sampling/DieKeyMap.h"

#include <algorithm>

namespace vorbel {

namespace {
constexpr std::string_view gpuPrefix = "Tg";
// In Fahrenheit, compared after conversion: 15 to about 149 degrees Celsius.
constexpr double lowestF = 59, highestF = 300;
constexpr std::size_t hotPerCluster = 2, hotGPU = 5;
}  // namespace

DieKeyMap DieKeyMap::make(std::vector<std::vector<std::string>> clusters) {
  DieKeyMap map{std::move(clusters), {}};
  for (const auto& cluster : map.cpuClusters) map.cpuKeys.insert(cluster.begin(), cluster.end());
  return map;
}

const DieKeyMap& DieKeyMap::m5Chips() {
  static const DieKeyMap map = make({{"Tp00", "Tp04", "Tp08", "Tp0C", "Tp0G", "Tp0K"},
                                     {"Tp0O", "Tp0R", "Tp0U", "Tp0X", "Tp0a", "Tp0d"},
                                     {"Tp0g", "Tp0j", "Tp0m", "Tp0p", "Tp0u", "Tp0y"}});
  return map;
}

const DieKeyMap& DieKeyMap::otherChips() {
  static const DieKeyMap map = make({{"TCMz"}});
  return map;
}

const DieKeyMap& DieKeyMap::forChip(std::string_view chipName) {
  // The space in the prefix keeps a longer number apart: "M50" gets otherChips().
  return chipName == "M5" || chipName.starts_with("M5 ") ? m5Chips() : otherChips();
}

bool DieKeyMap::isWanted(std::string_view key) const {
  return cpuKeys.contains(key) || key.starts_with(gpuPrefix);
}

bool DieKeyMap::isComplete(const std::vector<std::string>& keys) const {
  const bool everyCPU = std::all_of(cpuKeys.begin(), cpuKeys.end(), [&](const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  });
  const bool anyGPU = std::any_of(keys.begin(), keys.end(), [&](const std::string& key) {
    // A CPU key never counts as the GPU key, even if it had the GPU prefix.
    return !cpuKeys.contains(key) && key.starts_with(gpuPrefix);
  });
  return everyCPU && anyGPU;
}

std::vector<DieReading> DieKeyMap::dieReadings(const std::vector<RawTemperature>& raw) const {
  std::vector<DieReading> readings;
  for (const RawTemperature& reading : raw) {
    DiePart part;
    if (cpuKeys.contains(reading.name)) part = DiePart::cpu;
    else if (reading.name.starts_with(gpuPrefix)) part = DiePart::gpu;
    else continue;
    const double fahrenheit = reading.metricValue * 9 / 5 + 32;
    // Written as a negated range so that NaN, which fails both comparisons, is dropped too. 50
    // degrees Celsius becomes 122 and is kept.
    if (!(fahrenheit >= lowestF && fahrenheit <= highestF)) continue;
    readings.push_back({reading.name, part, fahrenheit});
  }
  return readings;
}

bool DieKeySelection::covers(const std::string& key) const {
  if (const auto* only = std::get_if<Only>(&what)) return only->keys.contains(key);
  if (const auto* except = std::get_if<AllExcept>(&what)) return !except->keys.contains(key);
  return true;
}

DieKeySelection DieKeySchedule::selection() const {
  // record() leaves the counter at 1 after a full read, so nine partial reads follow (1 to 9) and
  // the tenth is full again.
  if (!hotKeys.empty() && ticksSinceFullRead < fullReadEvery) {
    return {DieKeySelection::Only{hotKeys}};
  }
  return {DieKeySelection::All{}};
}

bool DieKeySchedule::partialReadSuffices(const std::vector<DieReading>& readings) const {
  // Only parts seen in the last full read are required, so a machine that gave no GPU reading then
  // is not held to one now.
  return std::all_of(fullReadParts.begin(), fullReadParts.end(), [&](DiePart part) {
    return std::any_of(readings.begin(), readings.end(),
                       [part](const DieReading& r) { return r.part == part; });
  });
}

std::set<std::string> DieKeySchedule::pickHotKeys(const std::vector<DieReading>& readings) const {
  std::vector<DieReading> hottest = readings;
  // Stable, so equally hot keys keep the order they were read in.
  std::stable_sort(hottest.begin(), hottest.end(),
                   [](const DieReading& a, const DieReading& b) { return a.fahrenheit > b.fahrenheit; });
  std::set<std::string> keys;
  for (const auto& cluster : keyMap.cpuClusters) {
    std::size_t taken = 0;
    for (const DieReading& reading : hottest) {
      // The limit applies to each cluster separately, so a cooler cluster stays represented. Three
      // CPU clusters give at most 6 keys, and the GPU adds up to 5.
      if (taken == hotPerCluster) break;
      if (std::find(cluster.begin(), cluster.end(), reading.name) == cluster.end()) continue;
      keys.insert(reading.name);
      ++taken;
    }
  }
  std::size_t gpu = 0;
  for (const DieReading& reading : hottest) {
    if (gpu == hotGPU) break;
    if (reading.part != DiePart::gpu) continue;
    keys.insert(reading.name);
    ++gpu;
  }
  return keys;
}

void DieKeySchedule::record(const std::vector<DieReading>& readings, bool full) {
  if (full) {
    // A full read without usable readings leaves this empty, which makes the next selection a full
    // read again.
    hotKeys = pickHotKeys(readings);
    fullReadParts.clear();
    for (const DieReading& reading : readings) fullReadParts.insert(reading.part);
    ticksSinceFullRead = 0;
  }
  // Runs for full and partial reads alike; call record() once per read or the cycle shifts.
  ++ticksSinceFullRead;
}

}  // namespace vorbel
