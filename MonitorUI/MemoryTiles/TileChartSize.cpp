/*
 * Derives rounded type sizes, plot heights and padding from the chart size.
 */
#include "MonitorUI/MemoryTiles/TileChartSize.h"

#include <algorithm>
#include <cmath>

namespace vorbel::TileChartSize {

double number(const DetailChartSize& size, double x) { return std::max(std::round(x * size.typeScale()), 13.0); }

double plotHeight(const DetailChartSize& size, double x) { return std::round(x * size.percent() / 100.0); }

double wellPadding(const DetailChartSize& size) {
  // At 75 % t is 0.5 and the padding 16; beyond t = 1 it stays 12.
  const double t = (100.0 - size.percent()) / 50.0;
  return t <= 0 ? 20 : std::round(20 - 8 * std::min(t, 1.0));
}

}  // namespace vorbel::TileChartSize
