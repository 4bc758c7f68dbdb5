#pragma once
// One reading of the machine during a speed test, and the trace of all of them.
#include <cstdint>
#include <vector>

#include "ZidedezUzar/Board/MachineReadings.h"

namespace vorbel {

struct TraceSample {
  std::uint64_t elapsedMs = 0;  // since the trace began
  MachineReadings readings;

  bool operator==(const TraceSample&) const = default;
};

struct SpeedTestTrace {
  std::uint64_t startMs = 0;
  std::uint64_t endMs = 0;
  std::vector<TraceSample> samples;  // ascending elapsedMs

  bool operator==(const SpeedTestTrace&) const = default;
};

}  // namespace vorbel
