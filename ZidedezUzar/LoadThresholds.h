#pragma once
// The fixed thresholds for loads, GPU memory share and swap.
#include "ZidedezUzar/HeatThresholds.h"

namespace vorbel::LoadThresholds {

// CPU and GPU load, as shares from 0 to 1.
inline constexpr HeatThresholds cpuAndGPU{0.7, 0.9};
// The share of the GPU memory limit in use. Hot starts at the next double above 0.9, so a
// share of exactly 0.9 is still warm.
inline constexpr HeatThresholds gpuMemoryShare{0.75, 0.9000000000000001};
// Swap in use, in GiB.
inline constexpr HeatThresholds swapUsedGiB{0.05, 2.0};

}  // namespace vorbel::LoadThresholds
