/*
 * Splits the values into runs of drawable points in coordinates that start at 0, turns each run
 * into an open line or a closed area, and moves the finished path to the rectangle's origin at the
 * end.
 */
#include "MonitorUI/Charts/SparklineShape.h"

#include <cmath>

namespace vorbel {

namespace {

std::vector<std::vector<Point>> sparklineRuns(const std::vector<std::optional<double>>& values, double w, double h) {
  std::vector<std::vector<Point>> runs;
  const std::size_t n = values.size();
  // A single value has no step to its neighbour, and the division by n - 1 below would be by zero.
  if (n < 2) return runs;
  std::vector<Point> current;
  auto endRun = [&] {
    if (current.size() >= 2) runs.push_back(current);
    current.clear();
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (!values[i] || !std::isfinite(*values[i])) {
      endRun();
      continue;
    }
    // With h = 21, a value of 0.5 lands at 20 - 18 * 0.5 = 11.
    const double v = *values[i] <= 0 ? 0 : (*values[i] > 1 ? 1 : *values[i]);
    current.push_back({w / static_cast<double>(n - 1) * static_cast<double>(i), (h - 1) - (h - 3) * v});
  }
  endRun();
  return runs;
}

}  // namespace

Path SparklineShape::path(const Rect& rect) const {
  const double w = rect.width(), h = rect.height();
  const auto runs = flat ? std::vector<std::vector<Point>>{{{0, h - 1}, {w, h - 1}}} : sparklineRuns(points, w, h);
  Path path;
  for (const auto& run : runs) {
    if (closed) {
      path.moveTo({run.front().x, h});
      for (const Point& p : run) path.addLine(p);
      path.addLine({run.back().x, h});
      path.closeSubpath();
    } else {
      path.addLines(run);
    }
  }
  return path.offsetBy(rect.minX(), rect.minY());
}

}  // namespace vorbel
