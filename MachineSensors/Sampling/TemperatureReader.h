#pragma once
// The temperatures part of each snapshot: the hottest CPU and GPU die temperatures from the
// controller's keys, and, when the sensor hub is on, its named sensors (read every tenth tick).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MachineSensors/Sampling/DieKeyMap.h"
#include "MachineSensors/Sampling/SMCClient.h"
#include "Platform/Base/Clock.h"
#include "ZidedezUzar/Snapshot/TemperatureStats.h"

namespace vorbel {

// The die-temperature keys of the controller, found once by walking its key table (again at
// most every 30 seconds while the list lacks a CPU key or every GPU key).
class SMCDieKeys {
 public:
  static constexpr Duration walkRetry = std::chrono::seconds(30);
  static constexpr double maxKeyCount = 10000;

  SMCDieKeys(std::shared_ptr<SMCClient> smc, DieKeyMap keyMap, const Clock& clock);

  std::vector<RawTemperature> read(const DieKeySelection& selection);

  const std::vector<std::string>& keys() const { return keys_; }
  bool isTableCached() const { return isTableCached_; }

 private:
  void walk(SMCKeyTable& table);

  std::shared_ptr<SMCClient> smc_;
  DieKeyMap keyMap_;
  const Clock& clock_;
  std::vector<std::string> keys_;
  bool isTableCached_ = false;
  std::optional<Instant> lastWalk_;
};

// Items of a sensor source kept while they answer; enumerated afresh only when none is left.
template <class Item>
class KeptServices {
 public:
  std::function<std::vector<Item>()> copy;
  std::function<std::optional<RawTemperature>(const Item&)> readService;
  std::function<bool(const RawTemperature&)> keep;

  std::vector<RawTemperature> read() {
    std::vector<RawTemperature> readings;
    if (!services_.empty()) {
      std::vector<Item> answering;
      for (const Item& item : services_) {
        if (auto reading = readService(item)) {
          readings.push_back(std::move(*reading));
          answering.push_back(item);
        }
      }
      services_ = std::move(answering);
      return readings;
    }
    for (const Item& item : copy()) {
      auto reading = readService(item);
      if (!reading || !keep(*reading)) continue;
      services_.push_back(item);
      readings.push_back(std::move(*reading));
    }
    return readings;
  }
  std::size_t keptCount() const { return services_.size(); }

 private:
  std::vector<Item> services_;
};

// Whether a hub sensor is worth keeping: no calibration or device-internal sensor, and a
// plausible temperature.
bool keepsHubReading(const RawTemperature& reading);
// The hub's sensors: plausible ones only, the highest value per name, sorted by name with
// numbers compared by value.
std::vector<TemperatureSensor> hubSensors(const std::vector<RawTemperature>& raw);

class TemperatureReader {
 public:
  using ReadHub = std::function<std::vector<RawTemperature>()>;
  using ReadDieKeys = std::function<std::vector<RawTemperature>(const DieKeySelection&)>;

  static constexpr std::int64_t hubReadEvery = 10;

  TemperatureReader(ReadHub readHub, ReadDieKeys readDieKeys, DieKeyMap keyMap);

  // The reader of this machine: die keys over `smc`, and the hub (the monitors' other sensors
  // under `root`) only when `readsHIDSensors`.
  static std::unique_ptr<TemperatureReader> make(bool readsHIDSensors,
                                                 std::shared_ptr<SMCClient> smc,
                                                 const std::string& chipName,
                                                 const std::filesystem::path& root = "/",
                                                 const Clock& clock = ContinuousClock::shared());

  std::optional<TemperatureStats> read();

  const DieKeySchedule& schedule() const { return schedule_; }

 private:
  ReadHub readHub_;
  ReadDieKeys readDieKeys_;
  std::int64_t ticksUntilHubRead_ = 0;
  std::vector<TemperatureSensor> hubSensors_;
  DieKeyMap keyMap_;
  DieKeySchedule schedule_;
};

}  // namespace vorbel
