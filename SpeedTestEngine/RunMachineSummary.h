#pragma once
// What the machine did while one run was generating, from the trace samples whose intervals
// overlap the run's window.
#include <cstdint>
#include <optional>
#include <vector>

#include "SpeedTestEngine/TraceSample.h"
#include "ZidedezUzar/Snapshot/MemoryPressureLevel.h"
#include "ZidedezUzar/Snapshot/ThermalPressure.h"

namespace vorbel {

struct RunMachineSummary {
  std::int64_t sampleCount = 0;
  std::optional<double> meanGPULoad;
  std::optional<double> meanGPUWatts;
  std::optional<double> peakCPUDieF;
  std::optional<double> peakGPUDieF;
  std::optional<ThermalPressure> maxThermalPressure;
  std::optional<double> swapWriteBytes;
  std::optional<MemoryPressureLevel> maxMemoryPressureLevel;
  std::optional<bool> lowPowerMode;

  // None when no sample's interval overlaps (fromMs, toMs). Each sample stands for the time
  // since the sample before it; the first one for the 1000 ms before it, cut at 0.
  static std::optional<RunMachineSummary> of(const std::vector<TraceSample>& trace, std::uint64_t fromMs,
                                             std::uint64_t toMs);

  bool operator==(const RunMachineSummary&) const = default;
};

// The median of the values: the middle one, or the mean of the two middle ones; none when empty.
std::optional<double> median(std::vector<double> values);

}  // namespace vorbel
