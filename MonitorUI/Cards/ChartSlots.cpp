#include "MonitorUI/Cards/ChartSlots.h"

#include "Platform/ViewKit/Shape.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

View SparklineSlot::body() const {
  // TODO: Sparkline(values, pointCount, color, lineWidth, isFlat) from the chart library.
  return View(Color::clear())
      .frame(FlexibleFrame{.minWidth = minWidth, .maxWidth = maxWidth})
      .frame(FixedFrame{.height = height})
      .accessibilityHidden();
}

View ShareBar::body() const {
  const double share = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0;
  const Color fill = color;
  const double r = radius;
  // TODO: LiveBar(fill, color, track, radius, moves, snappy) from the chart library.
  View bar = GeometryReader([share, fill, r](const GeometryProxy& proxy) {
    const double width = share * proxy.size.width;
    return RoundedRectangle(r).fill(fill).opacity(width > 0 ? 1 : 0).frame(FixedFrame{.width = width}).frame(
        FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity, .alignment = Alignment::leading()});
  });
  return bar.frame(FixedFrame{.height = height})
      .background(ShapeStyle(track), RoundedRectangle(radius))
      .clipShape(RoundedRectangle(radius))
      .accessibilityHidden();
}

}  // namespace vorbel
