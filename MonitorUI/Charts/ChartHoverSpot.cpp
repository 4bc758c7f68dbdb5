/*
 * Turns a pointer or a pinned fraction into a position on the plot, then snaps it to a sample and
 * picks the readout box's side.
 */
#include "MonitorUI/Charts/ChartHoverSpot.h"

#include "MonitorUI/Theme/ThemeCharts.h"

namespace vorbel {

std::optional<double> ChartHoverSpot::position(std::optional<double> pointer, std::optional<double> pin, double w) {
  if (pointer) return pointer;
  if (pin) return w * *pin;
  return std::nullopt;
}

std::optional<ChartHoverSpot> ChartHoverSpot::at(const ChartHoverAxis& axis, double position, double w) {
  const auto index = axis.index(position, w);
  if (!index) return std::nullopt;
  const double line = axis.x(*index, w);
  const bool leading = line < w / 2;
  // On a plot 200 wide, a line at 150 puts the box on its left, 50 plus the gap from the trailing
  // edge.
  return ChartHoverSpot{*index, line, leading, (leading ? line : w - line) + Theme::Chart::hoverLabelGap};
}

}  // namespace vorbel
