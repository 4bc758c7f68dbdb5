#pragma once
// Fixed thresholds for loads, the GPU memory share and swap.
#include "ZidedezUzar/Board/HeatThresholds.h"

namespace vorbel::LoadThresholds {

inline constexpr HeatThresholds cpuAndGPU{0.7, 0.9};
// Hot strictly above 0.9: the next double above it, so exactly 0.9 is warm.
inline constexpr HeatThresholds gpuMemoryShare{0.75, 0.9000000000000001};
inline constexpr HeatThresholds swapUsedGiB{0.05, 2.0};

}  // namespace vorbel::LoadThresholds
