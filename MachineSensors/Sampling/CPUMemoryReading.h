#pragma once
// What the CPU and memory reader hands the sampling tick: per-core loads (no clocks yet),
// memory and swap.
#include <optional>
#include <vector>

#include "ZidedezUzar/Snapshot/CoreStats.h"
#include "ZidedezUzar/Snapshot/MemoryStats.h"
#include "ZidedezUzar/Snapshot/SwapStats.h"

namespace vorbel {

struct CPUMemoryReading {
  std::vector<CoreStats> cores;  // one per logical CPU; empty when loads cannot be given
  std::optional<MemoryStats> memory;
  std::optional<SwapStats> swap;

  bool operator==(const CPUMemoryReading&) const = default;
};

}  // namespace vorbel
