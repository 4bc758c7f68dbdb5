#pragma once
// The internal battery from /sys/class/power_supply: its power at this instant on every read,
// and whether the machine runs on battery with the time left, refreshed on every fifth read.
// A machine without a system battery (or with one reported not present) gets no battery part.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "ZidedezUzar/Snapshot/BatteryStats.h"

namespace vorbel {

struct PowerSourceReading {
  std::optional<bool> isOnBattery;
  std::optional<std::int64_t> minutesToEmpty;

  bool operator==(const PowerSourceReading&) const = default;
};

class BatteryReader {
 public:
  static constexpr double largestWatts = 500;

  explicit BatteryReader(const std::filesystem::path& root = "/");
  ~BatteryReader();

  std::optional<BatteryStats> read();

  bool hasBattery() const { return battery_ != nullptr; }
  std::int64_t reads() const { return tick_; }

 private:
  struct Battery;
  std::optional<PowerSourceReading> readPowerSource();

  std::unique_ptr<Battery> battery_;
  std::vector<KernelFile> adaptersOnline_;  // mains, USB and wireless chargers
  std::int64_t tick_ = 0;
  std::optional<PowerSourceReading> powerSource_;
};

}  // namespace vorbel
