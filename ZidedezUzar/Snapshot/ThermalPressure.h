#pragma once
// The operating system's thermal pressure, levels 0 to 4.
#include <cstdint>
#include <optional>

#include "ZidedezUzar/Board/HeatLevel.h"
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class ThermalPressure { nominal, moderate, heavy, trapping, sleeping };

template <>
struct RawValues<ThermalPressure> {
  static constexpr std::array<std::string_view, 5> values{"nominal", "moderate", "heavy",
                                                          "trapping", "sleeping"};
};

constexpr double historyLevel(ThermalPressure pressure) { return static_cast<int>(pressure); }

constexpr bool isHeavyOrWorse(ThermalPressure pressure) {
  return pressure >= ThermalPressure::heavy;
}

constexpr HeatLevel heatLevel(ThermalPressure pressure) {
  if (pressure == ThermalPressure::nominal) return HeatLevel::calm;
  if (pressure == ThermalPressure::moderate) return HeatLevel::warm;
  return HeatLevel::hot;
}

// The operating system's pressure number: 0 to 4, else none.
constexpr std::optional<ThermalPressure> thermalPressureFromLevel(std::uint64_t level) {
  if (level > 4) return std::nullopt;
  return static_cast<ThermalPressure>(level);
}

// A level stored in the history, rounded half away from zero; negative, non-finite or 5 and
// above give none (−0 is nominal).
std::optional<ThermalPressure> thermalPressureFromHistoryLevel(double level);

}  // namespace vorbel
