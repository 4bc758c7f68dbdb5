/*
 * Maps values linearly onto a plot rectangle cut out of the view's size and draws them through a
 * canvas. body() hands a copy of the chart to the canvas closure, which paints the grid and labels
 * first, then the marks, then the rule, so later ones lie on top. Picking runs the same mapping
 * backwards over the same rectangle and x domain. Since a canvas yields only pixels, the marks'
 * accessibility texts travel in invisible views stacked with it.
 */
#include "Platform/ViewKit/Charts/PointChart.h"

#include "Platform/ViewKit/Accessibility.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace vorbel {
namespace {

// Rounds span / count up to 1, 2, 5 or 10 times a power of ten: a span of 87 in 4 steps gives
// 21.75, so 50. The span must be above zero because its logarithm is taken; niceTicks widens an
// empty range first.
double niceStep(double span, int count) {
  const double raw = span / std::max(count, 1);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double f : {1.0, 2.0, 5.0}) {
    if (raw <= f * power) return f * power;
  }
  return 10 * power;
}

Path symbolPath(const PointChart::Mark& m, Point at) {
  Path path;
  if (m.symbol == PointChart::Symbol::circle) {
    const double r = std::sqrt(std::max(m.area, 0.0) / M_PI);
    path.addEllipse({{at.x - r, at.y - r}, {2 * r, 2 * r}});
  } else {
    // A diamond with half-diagonal h covers 2h², so the default area of 30 gives h of about 3.87,
    // beside a circle's radius of about 3.09.
    const double h = std::sqrt(std::max(m.area, 0.0) / 2);  // a square of that area turned 45°
    path.addLines({{at.x, at.y - h}, {at.x + h, at.y}, {at.x, at.y + h}, {at.x - h, at.y}});
    path.closeSubpath();
  }
  return path;
}

}  // namespace

std::vector<double> PointChart::niceTicks(double lower, double upper, int count) {
  // Two ticks at least, because yDomain takes the first and the last.
  if (!std::isfinite(lower) || !std::isfinite(upper)) return {0, 1};
  if (upper < lower) std::swap(lower, upper);
  if (upper == lower) upper = lower + 1;
  const double step = niceStep(upper - lower, count);
  std::vector<double> ticks;
  // Runs over whole multiples of the step, from the one at or below `lower`: 0 to 87 gives 0, 50,
  // 100. The extra half step keeps the last tick when repeated adding has drifted slightly past
  // it.
  for (double t = std::floor(lower / step) * step; t <= std::ceil(upper / step) * step + step / 2; t += step) {
    // Adding steps up from a negative start can miss zero by a rounding error, which would be
    // labelled "-0".
    ticks.push_back(std::abs(t) < step * 1e-9 ? 0 : t);
  }
  return ticks;
}

PointChart::Domain PointChart::yDomain(const std::vector<Mark>& marks) {
  // Starting both at 0 keeps zero in the domain. Without a finite mark niceTicks gets 0 and 0, and
  // the domain becomes 0 to 1.
  double lo = 0, hi = 0;
  for (const Mark& m : marks) {
    if (!std::isfinite(m.y)) continue;
    lo = std::min(lo, m.y);
    hi = std::max(hi, m.y);
  }
  const std::vector<double> ticks = niceTicks(lo, hi);
  return {ticks.front(), ticks.back()};
}

Rect PointChart::plotRect(Size size) {
  const double left = axisWidth + axisGap;
  // A chart of 200 by 100 leaves a plot of 140 by 78 at (54, 6); one too small for its margins
  // gets an empty plot, not a negative one.
  return {{left, topInset},
          {std::max(size.width - left - trailingInset, 0.0), std::max(size.height - xAxisHeight - topInset, 0.0)}};
}

double PointChart::xPosition(double x, const Domain& d, const Rect& plot) {
  const double span = d.upper - d.lower;
  return plot.minX() + (span > 0 ? (x - d.lower) / span : 0) * plot.width();
}

double PointChart::yPosition(double y, const Domain& d, const Rect& plot) {
  const double span = d.upper - d.lower;
  // Canvas y grows downwards, so values are measured up from the plot's bottom edge.
  return plot.maxY() - (span > 0 ? (y - d.lower) / span : 0) * plot.height();
}

double PointChart::xValue(double position, const Domain& d, const Rect& plot) {
  // The clamp makes a drag that leaves the plot report the nearer end of the domain.
  const double fraction = plot.width() > 0 ? std::clamp((position - plot.minX()) / plot.width(), 0.0, 1.0) : 0;
  return d.lower + fraction * (d.upper - d.lower);
}

View PointChart::body() const {
  const PointChart chart = *this;
  const Domain y = yDomain(marks);
  View canvas = Canvas([chart, y](GraphicsContext& g, Size size) {
    const Rect plot = plotRect(size);
    const Color foreground = g.environment().primaryColor();
    const Color grid = foreground.withOpacity(0.12), secondary = foreground.withOpacity(0.55);
    const auto label = [&](double v) {
      return chart.yLabel ? chart.yLabel(v) : fmt::format("{:.0f}", v);
    };
    for (double t : niceTicks(y.lower, y.upper)) {
      const double py = yPosition(t, y, plot);
      Path line;
      line.moveTo({plot.minX(), py});
      line.addLine({plot.maxX(), py});
      g.stroke(line, Shading::color(grid), 0.5);
      g.draw(Text(label(t)).font(Font::system(10)).foregroundColor(secondary), {axisWidth, py}, UnitPoint::trailing());
    }
    for (double t : niceTicks(chart.xDomain.lower, chart.xDomain.upper, 5)) {
      // niceTicks reaches outwards to whole steps, but the x domain stays as given: for 3 to 17 it
      // yields 0, 5, 10, 15, 20, and 0 and 20 are dropped.
      if (t < chart.xDomain.lower || t > chart.xDomain.upper) continue;
      g.draw(Text(fmt::format("{:g}", t)).font(Font::system(10)).foregroundColor(secondary),
             {xPosition(t, chart.xDomain, plot), plot.maxY() + 2}, UnitPoint::top());
    }
    for (const Mark& m : chart.marks) {
      const Point at{xPosition(m.x, chart.xDomain, plot), yPosition(m.y, y, plot)};
      g.fill(symbolPath(m, at), Shading::color(m.color.value_or(foreground)));
    }
    if (chart.rule) {
      const double px = xPosition(chart.rule->x, chart.xDomain, plot);
      Path rule;
      rule.moveTo({px, plot.minY()});
      rule.addLine({px, plot.maxY()});
      g.stroke(rule, Shading::color(secondary), StrokeStyle{.lineWidth = 1, .dash = chart.rule->dash});
    }
  });
  ViewList layers{canvas};
  for (const Mark& m : marks) {
    if (m.accessibilityLabel.empty()) continue;
    layers.push_back(View(Color::clear())
                         .frame(FixedFrame{0, 0})
                         .accessibilityElement()
                         .accessibilityLabel(m.accessibilityLabel)
                         .accessibilityValue(m.accessibilityValue));
  }
  // The height is fixed, not just bounded: a scroll view offers no height, and a bounded frame
  // would then hand the canvas its own small ideal height and centre it in the chart's room.
  View chartView = ZStack(std::move(layers)).frame(FixedFrame{.height = height});
  if (onSelect) {
    // The plot's place depends on the size, which is known only after layout, hence the reader
    // around the chart.
    chartView = GeometryReader([chartView, select = onSelect, domain = xDomain](const GeometryProxy& proxy) {
      const Rect plot = plotRect(proxy.size);
      const auto pick = [select, domain, plot](const DragValue& v) { select(xValue(v.location.x, domain, plot)); };
      return chartView.contentShape(Rectangle()).gesture(DragGesture{0, pick, pick});
    }).frame(FixedFrame{.height = height});
  }
  return chartView.frame(FlexibleFrame{.maxWidth = kInfinity});
}

}  // namespace vorbel
