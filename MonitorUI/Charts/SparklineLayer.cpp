#include "MonitorUI/Charts/SparklineLayer.h"

#include "MonitorUI/Charts/LiveScroll.h"

#include <algorithm>

namespace vorbel {

double SparklineLayer::plotWidth(Size canvas) const { return std::max(0.0, canvas.width - leading); }

double SparklineLayer::y(double value, Size canvas) const {
  const double f = scale.top > 0 ? std::clamp(value / scale.top, 0.0, 1.0) : 0.0;
  return canvas.height - scale.bottomInset - (canvas.height - scale.verticalInsets) * f;
}

ChartPoints SparklineLayer::points(Size canvas) const {
  return LiveScroll::resting.points(values, plotWidth(canvas), [&](double v) { return y(v, canvas); });
}

std::vector<Rect> SparklineLayer::spanRects(Size canvas) const {
  std::vector<Rect> rects;
  if (!spans) return rects;
  const ChartPoints at = points(canvas);
  for (const auto& [first, last] : spans->runs) {
    if (first < 0 || last < 0 || static_cast<std::size_t>(last) >= at.size()) continue;
    if (static_cast<std::size_t>(first) >= at.size() || !at[first] || !at[last]) continue;
    const double x0 = at[first]->x, x1 = at[last]->x;
    if (x0 < x1) rects.push_back({{x0, 0}, {x1 - x0, canvas.height}});
  }
  return rects;
}

}  // namespace vorbel
