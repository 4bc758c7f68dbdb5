/*
 * Combines die temperatures read through controller keys with the slower-changing hub sensors into
 * one set of statistics in Fahrenheit. The key reader finds the float keys once by walking the
 * controller's table, then reads just those a selection covers. On each read the schedule picks
 * the selection, a partial result is completed when it does not suffice, and the outcome is
 * recorded for the next choice. Hub sensors are refreshed every `hubReadEvery` reads and repeated
 * in between.
 */
#include "MachineSensors/Sampling/TemperatureReader.h"

#include <algorithm>
#include <map>

#include "MachineSensors/Sampling/Linux/HwmonKeyTable.h"
#include "MachineSensors/Sampling/NaturalOrder.h"
#include "Platform/Base/TextTransform.h"

namespace vorbel {
namespace {

// In Celsius these limits lie near 0.3 and 148.9, so a sensor reporting exactly 0 °C (32 °F) is
// dropped.
constexpr double hubLowestF = 32.5, hubHighestF = 300;

double fahrenheit(double celsius) { return celsius * 9 / 5 + 32; }

bool isCalibration(const std::string& name) {
  const std::string lower = asciiLowercased(name);
  return lower.find("tcal") != std::string::npos || lower.find("tdev") != std::string::npos;
}

bool isFloatValue(const SMCReadResult& result) {
  const auto* value = std::get_if<SMCValue>(&result);
  return value && value->dataType == "flt ";
}

}  // namespace

SMCDieKeys::SMCDieKeys(std::shared_ptr<SMCClient> smc, DieKeyMap keyMap, const Clock& clock)
    : smc_(std::move(smc)), keyMap_(std::move(keyMap)), clock_(clock) {}

// Gives an empty list when the client has no connection. Until the table counts as complete, a new
// walk is tried once `walkRetry` has passed, and the keys found so far are read meanwhile.
std::vector<RawTemperature> SMCDieKeys::read(const DieKeySelection& selection) {
  return smc_->use(std::vector<RawTemperature>(), [&](SMCKeyTable& table) {
    if (!isTableCached_ && (!lastWalk_ || clock_.now() - *lastWalk_ >= walkRetry)) walk(table);
    std::vector<RawTemperature> readings;
    for (const std::string& key : keys_) {
      if (!selection.covers(key)) continue;
      const SMCReadResult result = table.read(key);
      // Also guards the `std::get` below, which would throw if the result held no value.
      if (!isFloatValue(result)) continue;
      if (const auto celsius = std::get<SMCValue>(result).number()) readings.push_back({key, *celsius});
    }
    return readings;
  });
}

// Replaces the key list only after a walk that reached the end with the transport still working;
// an earlier return leaves the previous keys in place.
void SMCDieKeys::walk(SMCKeyTable& table) {
  // Set before anything can fail, so that a failed walk also waits for the retry interval.
  lastWalk_ = clock_.now();
  const SMCReadResult countResult = table.read("#KEY");
  const auto* countValue = std::get_if<SMCValue>(&countResult);
  const auto count = countValue ? countValue->number() : std::nullopt;
  // The range check keeps the cast to an unsigned index valid and bounds the length of the walk.
  if (!count || *count < 0 || *count > maxKeyCount) return;
  std::vector<std::string> found;
  for (std::uint32_t index = 0; index < static_cast<std::uint32_t>(*count); ++index) {
    if (table.transportFailed()) return;
    const auto key = table.keyName(index);
    if (!key || !keyMap_.isWanted(*key)) continue;
    // Reads each wanted key once to learn its type, since later reads accept floats alone.
    if (isFloatValue(table.read(*key))) found.push_back(*key);
  }
  if (table.transportFailed()) return;
  keys_ = std::move(found);
  // An incomplete list is still used, but leaves the flag unset so that a later walk can replace
  // it.
  isTableCached_ = keyMap_.isComplete(keys_);
}

bool keepsHubReading(const RawTemperature& reading) {
  const double f = fahrenheit(reading.metricValue);
  return !isCalibration(reading.name) && f >= hubLowestF && f <= hubHighestF;
}

// Sensors that share a name become one with the highest value: 40 and 45 °C are 104 and 113 °F,
// and 113 is kept.
std::vector<TemperatureSensor> hubSensors(const std::vector<RawTemperature>& raw) {
  std::map<std::string, double> highest;
  for (const RawTemperature& reading : raw) {
    if (isCalibration(reading.name)) continue;
    const double f = fahrenheit(reading.metricValue);
    // Written as a negated range so that NaN, which fails both comparisons, is dropped too.
    if (!(f >= hubLowestF && f <= hubHighestF)) continue;
    auto [entry, added] = highest.try_emplace(reading.name, f);
    if (!added) entry->second = std::max(entry->second, f);
  }
  std::vector<TemperatureSensor> sensors;
  for (const auto& [name, f] : highest) sensors.push_back({name, f});
  std::sort(sensors.begin(), sensors.end(), [](const auto& a, const auto& b) {
    return naturalCompare(a.name, b.name, false) < 0;
  });
  return sensors;
}

// `keyMap` is copied into `keyMap_` and then moved into `schedule_`. Members are initialized in
// the order the class declares them, so `keyMap_` has to be declared before `schedule_`.
TemperatureReader::TemperatureReader(ReadHub readHub, ReadDieKeys readDieKeys, DieKeyMap keyMap)
    : readHub_(std::move(readHub)),
      readDieKeys_(std::move(readDieKeys)),
      keyMap_(keyMap),
      schedule_{std::move(keyMap), {}, {}, 0} {}

std::unique_ptr<TemperatureReader> TemperatureReader::make(bool readsHIDSensors,
                                                           std::shared_ptr<SMCClient> smc,
                                                           const std::string& chipName,
                                                           const std::filesystem::path& root,
                                                           const Clock& clock) {
  const DieKeyMap& keyMap = DieKeyMap::forChip(chipName);
  // Held by a shared pointer because the closure below goes into a copyable function, and its
  // copies must share the cached keys.
  auto dieKeys = std::make_shared<SMCDieKeys>(std::move(smc), keyMap, clock);
  // Stays empty when hub sensors are not wanted, and `read` then skips the hub.
  ReadHub readHub;
  if (readsHIDSensors) {
    // The hub on Linux: the monitors' sensors that are neither CPU nor GPU dies.
    auto hub = std::make_shared<KeptServices<HwmonTemperature>>();
    hub->copy = [root] {
      std::vector<HwmonTemperature> others;
      for (const HwmonTemperature& sensor : readHwmonInventory(root).temperatures) {
        if (sensor.role == HwmonTemperature::Role::other) others.push_back(sensor);
      }
      return others;
    };
    hub->readService = [](const HwmonTemperature& sensor) -> std::optional<RawTemperature> {
      const auto celsius = readCelsius(sensor.input);
      if (!celsius) return std::nullopt;
      return RawTemperature{sensor.name, *celsius};
    };
    hub->keep = keepsHubReading;
    readHub = [hub] { return hub->read(); };
  }
  return std::make_unique<TemperatureReader>(
      std::move(readHub), [dieKeys](const DieKeySelection& s) { return dieKeys->read(s); }, keyMap);
}

std::optional<TemperatureStats> TemperatureReader::read() {
  if (readHub_ && ticksUntilHubRead_ == 0) {
    hubSensors_ = hubSensors(readHub_());
    // The decrement below runs in this same call, so the counter is back at zero after
    // `hubReadEvery` calls, this one included.
    ticksUntilHubRead_ = hubReadEvery;
  }
  --ticksUntilHubRead_;

  const DieKeySelection selection = schedule_.selection();
  std::vector<RawTemperature> raw = readDieKeys_(selection);
  bool full = !std::holds_alternative<DieKeySelection::Only>(selection.what);
  // When the hot keys alone do not suffice, the others are read in the same call. The two lists
  // together cover all keys, so the result is recorded as full.
  if (!full && !schedule_.partialReadSuffices(keyMap_.dieReadings(raw))) {
    std::vector<RawTemperature> rest =
        readDieKeys_({DieKeySelection::AllExcept{schedule_.hotKeys}});
    raw.insert(raw.end(), rest.begin(), rest.end());
    full = true;
  }
  const std::vector<DieReading> readings = keyMap_.dieReadings(raw);
  schedule_.record(readings, full);

  TemperatureStats stats;
  for (const DieReading& reading : readings) {
    auto& hottest = reading.part == DiePart::cpu ? stats.cpuDieF : stats.gpuDieF;
    // Dies of 150 and 162 °F give 162; a part without readings stays empty instead of showing
    // zero.
    hottest = std::max(hottest.value_or(reading.fahrenheit), reading.fahrenheit);
  }
  stats.sensors = hubSensors_;
  // None means neither hub nor dies gave anything; one sensor or die is enough for a result.
  if (stats.sensors.empty() && !stats.cpuDieF && !stats.gpuDieF) return std::nullopt;
  return stats;
}

}  // namespace vorbel
