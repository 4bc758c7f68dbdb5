#pragma once
// What the floating panel's power and heat cells show: thermal pressure, battery time left,
// Low Power Mode.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ZidedezUzar/Snapshot/ThermalPressure.h"

namespace vorbel {

struct ChipProfile;
struct MetricsSnapshot;
struct StatReading;

struct FloatingPanelPowerReading {
  struct Left {
    double seconds = 0;  // of battery left
    bool operator==(const Left&) const = default;
  };
  struct PluggedIn {
    bool operator==(const PluggedIn&) const = default;
  };
  struct Estimating {
    bool operator==(const Estimating&) const = default;
  };
  using TimeLeft = std::variant<Left, PluggedIn, Estimating>;

  std::optional<ThermalPressure> thermalPressure;
  std::optional<TimeLeft> timeLeft;  // none when there is nothing to say
  std::optional<bool> lowPowerMode;

  FloatingPanelPowerReading() = default;
  explicit FloatingPanelPowerReading(const MetricsSnapshot& snapshot);

  static std::string_view thermalWord(ThermalPressure pressure);  // "OK", "Heavy"...
  static std::string thermalText(ThermalPressure pressure);       // "Thermal OK"
  static std::optional<std::string> timeLeftText(const TimeLeft& timeLeft);
  static std::string_view lowPowerModeText(bool isOn);
  // The hotter of the CPU and GPU die readings (by heat level, then whole degrees; the CPU on
  // a tie); the missing reading without either.
  static StatReading hottestTemperature(const MetricsSnapshot& snapshot, const ChipProfile& chip);

  bool operator==(const FloatingPanelPowerReading&) const = default;
};

}  // namespace vorbel
