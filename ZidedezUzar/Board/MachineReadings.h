#pragma once
// The fifteen headline readings a timed run records per sample. Doubles taken from a snapshot
// are kept only when usable (finite, at most 10^12 in magnitude).
#include <optional>

#include "ZidedezUzar/Snapshot/MemoryPressureLevel.h"
#include "ZidedezUzar/Snapshot/ThermalPressure.h"

namespace vorbel {

struct MetricsSnapshot;

struct MachineReadings {
  std::optional<double> cpuLoad;  // mean load of all cores
  std::optional<double> gpuLoad;
  std::optional<double> cpuClockMHz;  // the throttle cluster's clock
  std::optional<double> gpuClockMHz;
  std::optional<double> cpuDieF;
  std::optional<double> gpuDieF;
  std::optional<double> cpuWatts;
  std::optional<double> gpuWatts;
  std::optional<double> packageWatts;
  std::optional<ThermalPressure> thermalPressure;
  std::optional<bool> lowPowerMode;
  std::optional<double> memoryPressure;
  std::optional<MemoryPressureLevel> memoryPressureLevel;
  std::optional<double> swapUsedGiB;
  std::optional<double> swapWriteBytesPerSecond;

  static MachineReadings of(const MetricsSnapshot& snapshot);

  bool operator==(const MachineReadings&) const = default;
};

}  // namespace vorbel
