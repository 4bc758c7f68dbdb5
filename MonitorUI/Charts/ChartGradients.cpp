/*
 * One loop builds both gradients, so their stops share places and colours and differ only in
 * opacity. Each accessor holds its result in a function-local static, so the returned reference
 * stays valid between calls.
 */
#include "MonitorUI/Charts/ChartGradients.h"

#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "ZidedezUzar/Board/HeatBand.h"

namespace vorbel {

namespace {

Gradient loadGradient(bool withFillOpacity) {
  Gradient gradient;
  for (int i = 0; i < Theme::Tile02::gradientStops; ++i) {
    const double t = Theme::Tile02::stopLocation(i);
    // A stop's place doubles as the load it colours.
    const Color color = heatRamp(heatOfLoad(t));
    gradient.stops.push_back({withFillOpacity ? color.withOpacity(Theme::Tile02::fillOpacity(i)) : color, t});
  }
  return gradient;
}

}  // namespace

const Gradient& heatLineGradient() {
  static const Gradient gradient = loadGradient(false);
  return gradient;
}

const Gradient& heatAreaGradient() {
  static const Gradient gradient = loadGradient(true);
  return gradient;
}

}  // namespace vorbel
