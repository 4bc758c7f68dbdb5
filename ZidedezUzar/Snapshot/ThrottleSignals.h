#pragma once
#include <optional>

#include "ZidedezUzar/Snapshot/CoreType.h"
#include "ZidedezUzar/Snapshot/ThermalPressure.h"
#include "ZidedezUzar/Snapshot/ThermalState.h"

namespace vorbel {

// What the clock-slowdown rule reads from a snapshot: the throttle cluster's clocks and load,
// the GPU's, and the system's thermal and power-mode signals.
struct ThrottleSignals {
  std::optional<double> cpuClockMHz;
  std::optional<double> cpuFullSpeedMHz;
  std::optional<double> cpuLoad;
  std::optional<CoreType> cpuClusterType;
  std::optional<double> gpuClockMHz;
  std::optional<double> gpuFullSpeedMHz;
  std::optional<double> gpuLoad;
  std::optional<ThermalState> thermalState;
  std::optional<ThermalPressure> thermalPressure;
  std::optional<bool> lowPowerMode;

  bool operator==(const ThrottleSignals&) const = default;
};

}  // namespace vorbel
