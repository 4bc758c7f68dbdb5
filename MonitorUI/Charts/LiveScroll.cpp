/*
 * Turns the time since the newest sample into a progress from 0 to 1 and lays out a chart's points
 * for it. Older points shift linearly with the progress, while the newest stays at the right edge
 * and eases in height.
 */
#include "MonitorUI/Charts/LiveScroll.h"

#include <cmath>

namespace vorbel {

namespace {

double clampProgress(double x) {
  // NaN would fail both comparisons below and pass through unclamped.
  if (!std::isfinite(x)) return 1;
  if (x <= 0) return 0;
  return x > 1 ? 1 : x;
}

}  // namespace

LiveScroll::LiveScroll(double progress) : progress_(clampProgress(progress)) {}

LiveScroll::LiveScroll(Instant now, std::optional<Instant> lastHeardAt)
    : progress_(lastHeardAt ? clampProgress(seconds(now - *lastHeardAt) / tick) : 1.0) {}

double LiveScroll::smoothstep(double x) {
  const double a = clampProgress(x);
  return a * a * (3 - 2 * a);
}

std::optional<double> LiveScroll::nowValue(std::optional<double> previous, std::optional<double> newest) const {
  if (!newest) return std::nullopt;
  if (!previous) return newest;
  // From 10 to 20 at progress 0.25 the eased part is 0.15625, which gives 11.5625.
  return *previous + (*newest - *previous) * easedProgress();
}

ChartPoints LiveScroll::points(const std::vector<std::optional<double>>& values, double width,
                               const ChartYMapping& y) const {
  const std::size_t n = values.size();
  // Two values would make the step's divisor n - 2 zero.
  if (n < 3) return ChartPath::points(values, width, y);
  ChartPoints out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(point(values, i, width, y));
  return out;
}

std::optional<Point> LiveScroll::point(const std::vector<std::optional<double>>& values, std::size_t index, double width,
                                       const ChartYMapping& y) const {
  const std::size_t n = values.size();
  if (index + 1 == n) {
    const auto newest = nowValue(values[n - 2], values[n - 1]);
    return newest ? std::optional<Point>(Point{width, y(*newest)}) : std::nullopt;
  }
  if (!values[index]) return std::nullopt;
  const double s = width / static_cast<double>(n - 2);
  // Five values over a width of 300 are 100 apart. At progress 0.25 the first lies at -25, just
  // outside the left edge, and the fourth at 275.
  return Point{s * static_cast<double>(index) - progress_ * s, y(*values[index])};
}

}  // namespace vorbel
