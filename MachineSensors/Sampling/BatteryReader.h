#pragma once
// The system batteries from /sys/class/power_supply, taken together as one: their power at
// this instant on every read, and whether the machine runs on battery with the time left,
// refreshed on every fifth read. Power and energy are summed over the batteries, and they
// discharge when any of them does (a laptop with a second battery runs from one at a time).
// The supplies are listed again every minute of reads, so a battery fitted after launch is
// picked up. A machine without a system battery (or with none reported present) gets no
// battery part.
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
  // A time left beyond ten days comes from a drain too small to measure (the moments after
  // unplugging, a misreporting battery): no estimate yet, as the power daemon has it.
  static constexpr std::int64_t longestMinutesToEmpty = 10 * 24 * 60;
  static constexpr std::int64_t listSuppliesEvery = 60;  // reads

  explicit BatteryReader(const std::filesystem::path& root = "/");
  ~BatteryReader();

  std::optional<BatteryStats> read();

  bool hasBattery() const { return !batteries_.empty(); }
  std::int64_t reads() const { return tick_; }

 private:
  struct Battery;
  struct Reading;
  void listSupplies();
  std::vector<Reading> readPresentBatteries();
  std::optional<PowerSourceReading> readPowerSource(const std::vector<Reading>& batteries);

  std::filesystem::path root_;
  std::vector<std::filesystem::path> batteryFolders_, adapterFolders_;
  std::vector<std::unique_ptr<Battery>> batteries_;
  std::vector<KernelFile> adaptersOnline_;  // mains, USB and wireless chargers
  std::int64_t calls_ = 0;
  std::int64_t tick_ = 0;
  std::optional<PowerSourceReading> powerSource_;
};

}  // namespace vorbel
