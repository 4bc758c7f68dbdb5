/*
 * Paints the pressure curve as an area and a line whose colour changes with the span of time
 * beneath it. On each draw body() asks the layout function for points, spans and the newest point
 * at the current plot size, and hands the first two to drawBand(). There the spans become gradient
 * stops, pushed slightly apart so that colours change abruptly. The dot comes last and lies over
 * the band.
 */
#include "MonitorUI/MemoryTiles/Tile21SeriesCanvas.h"

#include "MonitorUI/Charts/NowDot.h"
#include "MonitorUI/HistoryTiles/HistoryTileParts.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Rendering.h"

#include <algorithm>

namespace vorbel {
namespace {

// Reads only the outer ends, so spans must run from left to right. A true result also means b - a
// is above zero, which stops() divides by.
bool hasReach(const std::vector<Tile21PressureSpan>& spans) {
  return !spans.empty() && spans.front().minX < spans.back().maxX;
}

Shading spanShading(const std::vector<Tile21PressureSpan>& spans, double opacity) {
  // One span needs no gradient. An empty list must not get here, since front() and back() are read
  // below; drawBand() checks that first.
  if (spans.size() == 1) return Shading::color(spans.front().style.color.withOpacity(opacity));
  std::vector<GradientStop> stops = Tile21SeriesCanvas::stops(spans, opacity);
  // The painter keeps one stop of any two at one location, which would blend neighbouring
  // spans; a hair's breadth apart they meet in a hard edge.
  for (std::size_t i = 1; i < stops.size(); ++i) {
    // Stops at 0, 0.4, 0.4 and 1 become 0, 0.4, 0.400001 and 1. The cap keeps a pushed stop from
    // passing the gradient's end.
    stops[i].location = std::min(std::max(stops[i].location, stops[i - 1].location + 1e-6), 1.0);
  }
  return Shading::linearGradient(Gradient{std::move(stops)}, {spans.front().minX, 0}, {spans.back().maxX, 0});
}

}  // namespace

std::vector<GradientStop> Tile21SeriesCanvas::stops(const std::vector<Tile21PressureSpan>& spans, double opacity) {
  std::vector<GradientStop> result;
  if (!hasReach(spans)) return result;
  const double a = spans.front().minX, b = spans.back().maxX;
  for (const Tile21PressureSpan& span : spans) {
    if (!(span.minX < span.maxX)) continue;
    const Color c = span.style.color.withOpacity(opacity);
    // Locations are fractions of the whole reach: spans from 10 to 30 and 30 to 50 give 0, 0.5,
    // 0.5 and 1.
    result.push_back({c, (span.minX - a) / (b - a)});
    result.push_back({c, (span.maxX - a) / (b - a)});
  }
  return result;
}

void Tile21SeriesCanvas::drawBand(const ChartPoints& points, const std::vector<Tile21PressureSpan>& spans,
                                  GraphicsContext& context, double height) {
  if (!hasReach(spans)) return;
  // The clip goes onto a copy, because body() draws the dot with its own context afterwards and
  // the dot may reach past the last span.
  GraphicsContext c = context;
  const double a = spans.front().minX, b = spans.back().maxX;
  c.clip(Path(Rect{{a, -10}, {b - a, height + 20}}));
  c.fill(ChartPath::area(points, height), spanShading(spans, Theme::tile21FillOpacity));
  c.stroke(ChartPath::line(points), spanShading(spans, 1),
           StrokeStyle{.lineWidth = Theme::Tile21::lineWidth, .lineCap = LineCap::round, .lineJoin = LineJoin::round});
}

View Tile21SeriesCanvas::body() const {
  return Canvas([*this](GraphicsContext& context, Size size) {
    GraphicsContext c = context;
    c.clip(Path(Rect{{0, 0}, size}));
    c.translateBy(leading, 0);
    // Room for the dot is kept free at the right, and a canvas narrower than that gives a plot of
    // width 0 instead of a negative one.
    const Size plot{std::max(size.width - leading - Theme::Tile21::nowDotRoom, 0.0), size.height};
    const Tile21PressureLayout l = layout ? layout(plot) : Tile21PressureLayout::empty();
    drawBand(l.points, l.spans, c, size.height);
    if (showsDot && l.now) {
      const ColorScheme scheme = c.environment().colorScheme;
      drawStillNowDot(c, *l.now, nowStyle ? nowStyle->color : StateStyle::noReading(scheme).color, NowDot::radius,
                      std::nullopt);
    }
  });
}

}  // namespace vorbel
