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
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MachineSensors/Sampling/SMCKeyReader.h"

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
  explicit HwmonKeyTable(HwmonInventory inventory);
  // None when the machine has no monitor at all.
  static std::unique_ptr<SMCKeyTable> open(const std::filesystem::path& root);

  SMCReadResult read(const std::string& key) override;
  bool transportFailed() const override { return false; }
  std::optional<std::string> keyName(std::uint32_t index) override;

 private:
  HwmonInventory inventory_;
  std::vector<std::string> keys_;
};

}  // namespace vorbel
