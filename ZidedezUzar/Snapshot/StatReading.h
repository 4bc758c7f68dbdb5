#pragma once
// A stat as shown: its text, the number behind it and the heat level that colours it.
#include <optional>

#include "ZidedezUzar/Board/HeatLevel.h"
#include "ZidedezUzar/Board/HeatThresholds.h"
#include "ZidedezUzar/Snapshot/MemoryPressureLevel.h"
#include "ZidedezUzar/Snapshot/StatKind.h"
#include "ZidedezUzar/Snapshot/StatText.h"

namespace vorbel {

struct ChipProfile;

struct StatReading {
  StatText text;
  std::optional<double> value;  // the figure as shown, for comparisons, charts and alerts
  std::optional<HeatLevel> level;

  static StatReading missing() { return {StatText::missing(), std::nullopt, std::nullopt}; }

  // The reading of a raw value (in the stored unit of its kind); callers pass only what the
  // kind needs.
  static StatReading make(StatKind kind, std::optional<double> value, const ChipProfile& chip,
                          std::optional<MemoryPressureLevel> pressureLevel = std::nullopt,
                          std::optional<bool> slowedByHeat = std::nullopt,
                          std::optional<double> gpuMemoryLimit = std::nullopt);

  // A temperature in °F, rounded to whole degrees before it is judged and shown in the
  // process-wide unit.
  static StatReading temperature(std::optional<double> fahrenheit,
                                 const HeatThresholds& thresholds);

  bool operator==(const StatReading&) const = default;
};

}  // namespace vorbel
