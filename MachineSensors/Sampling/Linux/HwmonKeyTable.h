#pragma once
// The kernel's hardware monitors (hwmon) presented as controller keys, so the temperature and
// fan readers read them like the controller's own:
// - "TCMz": the hottest CPU package or die sensor (coretemp "Package id N", k10temp/zenpower
//   "Tdie", else "Tctl", an ARM "cpu_thermal" zone);
// - "Tg" + two characters: each GPU die sensor (amdgpu/radeon/nouveau "edge" and "junction");
// - "Ts" + two characters: every other temperature sensor;
// - "FNum", and "F<n>Ac", "F<n>Mn", "F<n>Mx" for up to ten fans (fanN_input, _min, _max).
// Temperatures are "flt " in degrees Celsius, fan speeds "flt " in rpm, the counts "ui8 " and
// "ui32". A machine without fan inputs has no "FNum" that reads: its fans stay unknown.
// Each read of "FNum" reads every fan and counts only the fans that give a speed, so one fan
// that fails (a sleeping GPU's, an EC that does not answer) or gives a chip's "no reading"
// value leaves the others shown; the "F<n>" keys then stand for the first ten of those.
// The monitors are listed again once a minute, and soon after a read of one of them failed, so
// a monitor that appears late or is renumbered by a driver reload is picked up.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MachineSensors/Sampling/SMCKeyReader.h"
#include "Platform/Base/Clock.h"

namespace vorbel {

struct HwmonTemperature {
  enum class Role { cpu, gpu, other };
  std::string name;  // "<monitor> <label>", such as "nvme Composite"
  std::filesystem::path input;  // millidegrees Celsius
  Role role = Role::other;
  bool operator==(const HwmonTemperature&) const = default;
};

struct HwmonFan {
  std::filesystem::path input;
  std::filesystem::path min, max;  // may not exist
  bool operator==(const HwmonFan&) const = default;
};

struct HwmonInventory {
  std::vector<HwmonTemperature> temperatures;
  std::vector<HwmonFan> fans;
  bool operator==(const HwmonInventory&) const = default;
};

// Every monitor under `root`/sys/class/hwmon, in monitor and sensor-number order.
HwmonInventory readHwmonInventory(const std::filesystem::path& root);

// Degrees Celsius of a temperature input; none when unreadable.
std::optional<double> readCelsius(const std::filesystem::path& input);

class HwmonKeyTable final : public SMCKeyTable {
 public:
  static constexpr std::size_t maxFans = 10;  // the fan keys carry one decimal digit
  static constexpr Duration rescanEvery = std::chrono::seconds(60);
  static constexpr Duration rescanAfterFailedRead = std::chrono::seconds(10);

  HwmonKeyTable(std::filesystem::path root, HwmonInventory inventory, const Clock& clock);
  // None when the machine has no monitor at all.
  static std::unique_ptr<SMCKeyTable> open(const std::filesystem::path& root,
                                           const Clock& clock = ContinuousClock::shared());

  SMCReadResult read(const std::string& key) override;
  bool transportFailed() const override { return false; }
  std::optional<std::string> keyName(std::uint32_t index) override;

 private:
  struct FanSpeed {
    std::size_t fan;  // in the inventory
    double rpm;
  };

  void adopt(HwmonInventory inventory);
  void rescanWhenDue();
  std::optional<double> readCelsiusNoting(const std::filesystem::path& input);
  void readFanSpeeds();
  SMCReadResult readFanKey(const std::string& key) const;

  std::filesystem::path root_;
  const Clock& clock_;
  HwmonInventory inventory_;
  std::vector<std::string> keys_;
  std::vector<FanSpeed> fanSpeeds_;  // the fans that gave a speed at the last "FNum"
  Instant lastScan_;
  bool readFailed_ = false;  // since the last scan
};

}  // namespace vorbel
