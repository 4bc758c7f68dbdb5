#pragma once
// Snapshots and times for the history tests.
#include <chrono>

#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel::testing {

// A time `ms` milliseconds after 1970.
inline WallTime at(std::int64_t ms) { return WallTime(std::chrono::milliseconds(ms)); }
inline WallTime atSeconds(double s) {
  return WallTime(std::chrono::milliseconds(static_cast<std::int64_t>(s * 1000)));
}

// A snapshot with only the CPU die temperature.
inline MetricsSnapshot cpuTempSnapshot(WallTime time, std::optional<double> cpuDieF) {
  MetricsSnapshot snapshot;
  snapshot.timestamp = time;
  snapshot.machineID = MachineID::thisMac();
  snapshot.temperatures = TemperatureStats{cpuDieF, std::nullopt, {}};
  return snapshot;
}

// A snapshot with the GPU power reading, or one the sampler held back.
inline MetricsSnapshot gpuWattsSnapshot(WallTime time, std::optional<double> watts, bool held) {
  MetricsSnapshot snapshot;
  snapshot.timestamp = time;
  snapshot.power = PowerStats{};
  snapshot.power->gpuWatts = watts;
  snapshot.powerAndGPUHeld = held;
  return snapshot;
}

}  // namespace vorbel::testing
