/*
 * Draws a chart line with its area, optional span bands and an optional baseline, and supplies
 * what partial redraws and the live slide need. Drawing, span rectangles and change detection all
 * take their positions from the same points, so they agree on where a sample lies. Those points
 * are in plot coordinates, which start `leading` to the right of the canvas edge. The live slide
 * redraws a copy of the layer placed in the frame it is handed.
 */
#include "MonitorUI/Charts/SparklineLayer.h"

#include "MonitorUI/Charts/ChartChange.h"
#include "MonitorUI/Charts/ChartGradients.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Charts/LiveScroll.h"

#include <algorithm>

namespace vorbel {

// An explicit width wins over the canvas, which is how the live slide imposes its own plot size;
// the result is never negative.
double SparklineLayer::plotWidth(Size canvas) const { return std::max(0.0, width ? *width : canvas.width - leading); }

// Values outside 0...top are clamped to the ends. With top 100, a bottom inset of 1 and vertical
// insets of 3, the value 50 on a canvas 40 high lands at 40 - 1 - 37 x 0.5 = 20.5.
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
    // Negative indices are refused before the casts, which would turn them into huge unsigned
    // numbers. A run is also skipped when either end is out of range or has no point.
    if (first < 0 || last < 0 || static_cast<std::size_t>(last) >= at.size()) continue;
    if (static_cast<std::size_t>(first) >= at.size() || !at[first] || !at[last]) continue;
    const double x0 = at[first]->x, x1 = at[last]->x;
    // A run of a single sample has no width and yields no band.
    if (x0 < x1) rects.push_back({{x0, 0}, {x1 - x0, canvas.height}});
  }
  return rects;
}

void SparklineLayer::draw(GraphicsContext& context, Size canvas) const {
  GraphicsContext cx = context;
  // From here x = 0 is the plot's left edge, so the baseline starts at -leading to reach the
  // canvas edge.
  cx.translateBy(leading, 0);
  const double h = canvas.height;
  const ChartPoints at = points(canvas);
  if (spans) {
    for (const Rect& band : spanRects(canvas)) {
      Path path;
      path.addRoundedRect(band, spans->radius);
      cx.fill(path, spans->color);
    }
  }
  const auto drawBaseline = [&] {
    Path path;
    path.moveTo({-leading, h - baseline->inset});
    path.addLine({canvas.width - leading, h - baseline->inset});
    cx.stroke(path, baseline->color, baseline->width);
  };
  if (baseline && !baseline->onTop) drawBaseline();
  // The heat gradients run from the zero line (location 0) to the top line (location 1).
  const Point zero{0, y(0, canvas)}, top{0, y(scale.top, canvas)};
  const auto shading = [&](const Gradient& gradient, Color plain) {
    return usesHeatGradient ? Shading::linearGradient(gradient, zero, top) : Shading(plain);
  };
  // Only the points around the drawn bounds, widened by the line's reach, go into the area and the
  // line, so a partial redraw need not build the whole path.
  const ChartCut near = ChartPath::around(at, cx.drawnBounds(), ChartPath::lineReach(lineWidth));
  cx.fill(ChartPath::area(near, h), shading(heatAreaGradient(), fill));
  cx.stroke(ChartPath::line(near), shading(heatLineGradient(), line),
            StrokeStyle{.lineWidth = lineWidth, .lineCap = LineCap::round, .lineJoin = LineJoin::round, .miterLimit = 10});
  if (baseline && baseline->onTop) drawBaseline();
}

std::optional<Rect> SparklineLayer::changeFrom(const SparklineLayer& before, Size canvas) const {
  SparklineLayer sameValues = before;
  // With the new values put into the old layer, equality means that nothing but the values
  // differs. The span rectangles are compared separately, because a value that goes missing at a
  // run's end drops its band though the runs are unchanged.
  sameValues.values = values;
  if (!(sameValues == *this) || spanRects(canvas) != before.spanRects(canvas)) return std::nullopt;
  const std::optional<Rect> part =
      ChartChange::columns(before.points(canvas), points(canvas), plotWidth(canvas), canvas.height, lineWidth + 1);
  // A part without extent becomes an empty rectangle, kept apart from nullopt, which means that no
  // partial area could be named.
  if (part && (part->width() <= 0 || part->height() <= 0)) return Rect{};
  // The part was found in plot coordinates; the shift brings it back to the canvas.
  return part ? std::optional(part->offsetBy(leading, 0)) : std::nullopt;
}

View SparklineLayer::body() const {
  return Canvas(*this, [layer = *this](GraphicsContext& cx, Size size) { layer.draw(cx, size); },
                CanvasChange<SparklineLayer>([](const SparklineLayer& before, const SparklineLayer& now, Size size) {
                  return now.changeFrom(before, size);
                }));
}

namespace {

// Folds what a drawing depends on into one number: equal drawings, equal numbers.
struct LookHash {
  std::uint64_t value = 0;
  LookHash& operator<<(double x) {
    // Multiplying before adding makes the order count, so fields must be fed in one fixed order.
    // The unsigned arithmetic wraps on overflow.
    value = value * 1'000'003 + std::hash<double>{}(x);
    return *this;
  }
  LookHash& operator<<(const Color& c) {
    return *this << double(c.space) << c.red << c.green << c.blue << c.opacity << double(c.semantic);
  }
};

}  // namespace

LiveSlide SparklineLayer::liveSlide(const std::optional<MachineEntry>& entry, bool chartsLive) const {
  // Charts that are not live pass no instant to the overload below.
  return liveSlide(chartsLive ? LiveChartMachine::of(entry).liveAt : std::nullopt);
}

LiveSlide SparklineLayer::liveSlide(std::optional<Instant> slidesAt) const {
  LiveSlide slide(slidesAt, int(values.size()), 0, 0, std::nullopt, false,
                  [layer = *this](const LiveSlideFrame& frame) {
                    // The captured layer stays as it was; each call places a fresh copy, whose
                    // width then overrides the canvas in plotWidth.
                    SparklineLayer placed = layer;
                    placed.leading = frame.origin.x;
                    placed.width = frame.plot.width;
                    return View(std::move(placed));
                  });
  slide.strip = keptStrip();
  return slide;
}

LiveSlideStrip SparklineLayer::keptStrip() const {
  LookHash look;
  // The values stay out of the hash and travel in the strip's series instead. A new field that
  // affects the drawing must be added here.
  look << scale.top << scale.bottomInset << scale.verticalInsets << line << lineWidth << fill << double(usesHeatGradient);
  if (baseline) look << baseline->inset << baseline->color << baseline->width << double(baseline->onTop);
  LiveSlideStrip strip{{values}, 0, 2, lineWidth + 1};
  if (spans) {
    look << spans->color << spans->radius;
    // Each value says whether a drawn span joins it to the value before: the spans' ends follow
    // from the values near them, the same wherever they lie. The oldest value, whose neighbour
    // before is gone, is joined when a span holds it: a span cut there stays the same slid.
    const int n = int(values.size());
    // A run from 2 to 4 marks 3 and 4, since 2 is not joined to 1; a run from 0 to 2 marks 0, 1
    // and 2. Runs with a missing end are left out, as spanRects leaves them out.
    std::vector<std::optional<double>> joined(values.size());
    for (const auto& [first, last] : spans->runs)
      if (first >= 0 && first < last && last < n && values[std::size_t(first)] && values[std::size_t(last)])
        for (int i = first == 0 ? 0 : first + 1; i <= last; ++i) joined[std::size_t(i)] = 1;
    strip.series.push_back(std::move(joined));
    // A span narrower than its two corners draws them smaller: an end that moves reshapes the
    // other end that far away.
    strip.reach = std::max(strip.reach, 2 * cornerReach(spans->radius) + 1);
  }
  strip.look = look.value;
  return strip;
}

}  // namespace vorbel
