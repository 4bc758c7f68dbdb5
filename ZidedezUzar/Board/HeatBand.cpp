/*
 * Maps a reading onto the 0 to 1 heat scale by straight lines through its four marks. The load and
 * temperature versions only supply the marks; a load of 0.8 between 0.7 and 0.9 gives 0.675.
 */
#include "ZidedezUzar/Board/HeatBand.h"

#include <algorithm>
#include <cmath>

#include "ZidedezUzar/Board/LoadThresholds.h"

namespace vorbel {

double heat(double value, double warm, double hot, double lo, double hi) {
  if (!std::isfinite(value)) return 0;
  if (value < warm) {
    // An empty cold range would make the divisor zero or negative, so everything below warm is
    // then 0.
    if (!(lo < warm)) return 0;
    const double t = (value - lo) / (warm - lo);
    return t <= 0 ? 0 : std::min(t, 1.0) * HeatBand::calmCeiling;
  }
  // Here warm <= value < hot, so the divisor is above zero.
  if (value < hot) {
    constexpr double warmBandWidth = 0.25;  // warmCeiling - calmCeiling
    return ((value - warm) * warmBandWidth) / (hot - warm) + HeatBand::calmCeiling;
  }
  if (!(hot < hi)) return HeatBand::warmCeiling;
  const double t = (value - hot) / (hi - hot);
  if (t <= 0) return HeatBand::warmCeiling;
  // 1 - 0.8 as the subtraction gives it, so that t = 1 lands exactly on 1.
  return std::min(t, 1.0) * (1.0 - HeatBand::warmCeiling) + HeatBand::warmCeiling;
}

double heatOfLoad(double load) {
  return heat(load, LoadThresholds::cpuAndGPU.warmAt, LoadThresholds::cpuAndGPU.hotAt, 0, 1);
}

double heatOfTemperature(double temperatureF, const HeatThresholds& thresholds) {
  return heat(temperatureF, thresholds.warmAt, thresholds.hotAt,
              thresholds.warmAt - TemperatureRamp::belowWarmF,
              thresholds.hotAt + TemperatureRamp::aboveHotF);
}

}  // namespace vorbel
