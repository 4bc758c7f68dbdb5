#pragma once
// The continuous heat from 0 to 1 that views use for fills and colours. Its bands line up
// with HeatLevel: calm below 0.55, warm from 0.55 to below 0.8, hot from 0.8.
#include "ZidedezUzar/Board/HeatThresholds.h"

namespace vorbel {

namespace HeatBand {
inline constexpr double calmCeiling = 0.55;
inline constexpr double warmCeiling = 0.8;
}  // namespace HeatBand

// How far a temperature's ramp reaches beyond its thresholds, in degrees Fahrenheit.
namespace TemperatureRamp {
inline constexpr double belowWarmF = 100;  // heat 0 at and below warmAt - 100
inline constexpr double aboveHotF = 12;    // heat 1 at and above hotAt + 12
}  // namespace TemperatureRamp

// The heat of `value` on a scale where it counts as cold at `lo`, warm from `warm`, hot from
// `hot` and fully hot at `hi`. Non-finite values have heat 0.
double heat(double value, double warm, double hot, double lo, double hi);

// A 0-1 share coloured like a CPU or GPU load.
double heatOfLoad(double load);

// A temperature in degrees Fahrenheit against a chip's thresholds.
double heatOfTemperature(double temperatureF, const HeatThresholds& thresholds);

}  // namespace vorbel
