#pragma once
#include <optional>

namespace vorbel {

// The internal battery; the whole part is absent on a machine without one.
struct BatteryStats {
  std::optional<double> watts;           // into the battery: positive charging, negative supplying
  std::optional<double> secondsToEmpty;  // only while on battery with a positive estimate
  std::optional<bool> isOnBattery;

  bool operator==(const BatteryStats&) const = default;
};

}  // namespace vorbel
