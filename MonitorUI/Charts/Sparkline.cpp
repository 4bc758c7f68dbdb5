/*
 * Averages a series down once, in the constructor, and builds the view from the stored points. The
 * flat form is a single stroke in the plain colour; the other form stacks a stroked line on a
 * filled area, and both share one pair of gradient ends, so line and area change heat at the same
 * heights.
 */
#include "MonitorUI/Charts/Sparkline.h"

#include "MonitorUI/Charts/ChartGradients.h"
#include "MonitorUI/Charts/SparklineShape.h"
#include "Platform/ViewKit/Shape.h"

#include <cmath>

namespace vorbel {

Sparkline::Sparkline(const std::vector<std::optional<double>>& values, int pointCount, Color color,
                     double lineWidth, bool isFlat)
    : points(resampled(values, pointCount)), color(color), lineWidth(lineWidth), isFlat(isFlat) {}

View Sparkline::body() const {
  const StrokeStyle style{.lineWidth = lineWidth, .lineCap = LineCap::round, .lineJoin = LineJoin::round, .miterLimit = 10};
  if (isFlat) return Shape(SparklineShape{.points = points, .flat = true}).stroke(color, style).accessibilityHidden();
  return GeometryReader([points = points, style](const GeometryProxy& proxy) {
           // Gradient location 0 on the line of value 0, location 1 on the line of value 1.
           const double h = proxy.size.height;
           // Value 0 lies 1 point above the bottom and value 1 lies 2 points below the top: at
           // height 40 the gradient runs from 0.975 to 0.05. A height of 0 takes the fixed ends,
           // which avoids the division.
           const UnitPoint start = h > 0 ? UnitPoint{0, (h - 1) / h} : UnitPoint::bottom();
           const UnitPoint end = h > 0 ? UnitPoint{0, 2 / h} : UnitPoint::top();
           return ZStack({
               Shape(SparklineShape{.points = points, .closed = true}).fill(LinearGradient{heatAreaGradient(), start, end}),
               Shape(SparklineShape{.points = points}).stroke(LinearGradient{heatLineGradient(), start, end}, style),
           });
         })
      .accessibilityHidden();
}

std::vector<std::optional<double>> Sparkline::resampled(const std::vector<std::optional<double>>& values,
                                                        int pointCount) {
  const std::size_t n = values.size();
  if (pointCount <= 0 || static_cast<std::size_t>(pointCount) >= n) return values;
  const auto count = static_cast<std::size_t>(pointCount);
  std::vector<std::optional<double>> out;
  out.reserve(count);
  for (std::size_t b = 0; b < count; ++b) {
    // Each bucket starts where the one before ended, and none is empty because count is below n:
    // 10 values in 4 buckets split at 0, 2, 5, 7 and 10.
    const std::size_t first = n * b / count, end = n * (b + 1) / count;
    double sum = 0;
    int taken = 0;
    for (std::size_t i = first; i < end; ++i) {
      if (values[i] && std::isfinite(*values[i])) {
        sum += *values[i];
        ++taken;
      }
    }
    out.push_back(taken > 0 ? std::optional<double>(sum / taken) : std::nullopt);
  }
  return out;
}

}  // namespace vorbel
