#pragma once
// A chip's constants for judging its readings: heat thresholds, power limits, core counts.
#include <cstdint>
#include <optional>
#include <string>

#include "ZidedezUzar/ClockSlowdown.h"
#include "ZidedezUzar/HeatThresholds.h"
#include "ZidedezUzar/ThermalPressure.h"
#include "ZidedezUzar/ThermalState.h"

namespace vorbel {

struct ChipProfile {
  // A clock counts as lowered only this far below full speed, and only while this busy.
  static constexpr double throttleMarginMHz = 200;
  static constexpr double busyLoad = 0.5;

  std::string name;
  HeatThresholds cpuTempF;
  HeatThresholds gpuTempF;
  std::optional<double> cpuPackageLimitWatts;
  std::optional<double> gpuLimitWatts;
  std::optional<std::int64_t> superCores;
  std::optional<std::int64_t> performanceCores;
  std::optional<std::int64_t> efficiencyCores;
  std::optional<std::int64_t> totalCores;
  std::optional<double> superFullSpeedMHz;
  std::optional<std::uint64_t> gpuWorkingSetBytes;

  // Why a busy clock runs below full speed, or none when it does not.
  static std::optional<ClockSlowdown> slowdown(std::optional<double> load,
                                               std::optional<double> clockMHz,
                                               std::optional<double> fullSpeedMHz,
                                               std::optional<ThermalPressure> thermalPressure,
                                               std::optional<ThermalState> thermalState,
                                               std::optional<bool> lowPowerMode);

  bool operator==(const ChipProfile&) const = default;
};

}  // namespace vorbel
