/*
 * Turns pressure values, their styles and the scroll progress into plot coordinates. The
 * constructor places the slots, lets the newest value follow the progress, and passes the same x
 * positions to spansOf, so colour boundaries slide with the points.
 */
#include "MonitorUI/MemoryTiles/Tile21PressureLayout.h"

#include "MonitorUI/Charts/LiveScroll.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"

#include <algorithm>

namespace vorbel {

const Tile21PressureLayout& Tile21PressureLayout::empty() {
  static const Tile21PressureLayout layout;
  return layout;
}

Tile21PressureLayout::Tile21PressureLayout(const std::vector<std::optional<double>>& values,
                                           const std::vector<StateStyle>& styles, double progress, Size size) {
  const std::size_t n = values.size();
  if (n == 0) return;
  const double w = size.width, h = size.height;
  // At height 100, value 0 lies at y = 94 and value 1 at y = 8; values outside 0...1 are clamped.
  const auto y = [h](double v) { return (h - 6) - (h - 14) * std::clamp(v, 0.0, 1.0); };
  std::vector<double> xs(n);
  std::vector<std::optional<double>> shown = values;
  if (n == 1) {
    xs[0] = w;
  } else if (n == 2) {
    xs = {0, w};
  } else {
    // With five values and width 300 the step is 100: the older four go from 0, 100, 200, 300 at
    // progress 0 to -100, 0, 100, 200 at progress 1, while the newest stays at 300.
    const double step = w / double(n - 2);
    for (std::size_t i = 0; i + 1 < n; ++i) xs[i] = step * (double(i) - progress);
    xs[n - 1] = w;
    shown[n - 1] = LiveScroll(progress).nowValue(values[n - 2], values[n - 1]);
  }
  points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    points.push_back(shown[i] ? std::optional<Point>(Point{xs[i], y(*shown[i])}) : std::nullopt);
  }
  // The spans reach past the right edge to leave room for the dot.
  spans = spansOf(xs, styles, std::min(xs[0], 0.0), w + Theme::Tile21::nowDotRoom);
  now = points.back();
}

std::vector<Tile21PressureSpan> Tile21PressureLayout::spansOf(const std::vector<double>& xs,
                                                               const std::vector<StateStyle>& styles, double minX,
                                                               double maxX) {
  // Slots without a style start no run; the last run extends over them.
  const std::size_t k = std::min(xs.size(), styles.size());
  std::vector<Tile21PressureSpan> spans;
  if (k == 0) return spans;
  double start = minX;
  const StateStyle* current = &styles[0];
  for (std::size_t i = 1; i < k; ++i) {
    if (styles[i] == *current) continue;
    const double boundary = (xs[i - 1] + xs[i]) / 2;
    spans.push_back({start, boundary, *current});
    start = boundary;
    current = &styles[i];
  }
  spans.push_back({start, maxX, *current});
  return spans;
}

}  // namespace vorbel
