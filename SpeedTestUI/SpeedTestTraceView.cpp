/*
 * Draws the prepared trace charts as a grid of small plots with a strip of events below them. The
 * outer view works out one set of time labels and one axis length and hands them to each chart, so
 * that equal times line up across the plots. A chart's body builds the header and legend and
 * leaves the drawing to a canvas, where seconds and values become positions through the small
 * helpers at the top. The event strips scale time the same way and share the hatching with the
 * plots. Screen readers get the summaries in place of the drawings.
 */
#include "SpeedTestUI/SpeedTestTraceView.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "MonitorUI/Charts/ChartGrid.h"
#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/ChartPath.h"
#include "MonitorUI/Charts/ChartTimeLabels.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Grid.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "SpeedTestUI/SpeedTestWords.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {
namespace {

using Look = SpeedTestTraceLine::Look;

constexpr double kPlotHeight = 96;
constexpr double kHatchStep = 6;

Color lineColor(Look look, const Theme::Colors& c) { return look == Look::first ? c.coreA : c.coreB; }

// The dash tells the second line from the first without relying on colour. Round caps stretch each
// dash by the line width, so the visible gap is about 2.25, not 4.
StrokeStyle lineStroke(Look look) {
  StrokeStyle style{.lineWidth = 1.75, .lineCap = LineCap::round, .lineJoin = LineJoin::round, .miterLimit = 10};
  if (look == Look::second) style.dash = {5, 4};
  return style;
}

// A span filled and hatched with diagonal lines, faint behind chart lines, strong in a strip.
void drawHatchedSpan(GraphicsContext& context, const Rect& rect, bool faint, const Theme::Colors& c) {
  Color fill = faint ? c.warm : c.warmTint;
  if (faint) fill.opacity *= 0.08;
  Color hatch = c.warm;
  hatch.opacity *= faint ? 0.22 : 0.6;
  context.fill(Path(rect), fill);
  // The clip is put on a copy, so what the caller draws next on `context` is not cut to this span.
  GraphicsContext clipped = context;
  clipped.clip(Path(rect));
  Path lines;
  const double h = rect.size.height;
  // Each line rises to the right by the full height, so the first has to start one height left of
  // the span or the upper left corner would stay bare. For a span from 50 with height 96 it runs
  // from -46 at the bottom to 50 at the top.
  for (double x = rect.minX() - h; x < rect.maxX(); x += kHatchStep) {
    lines.moveTo({x, rect.maxY()});
    lines.addLine({x + h, rect.minY()});
  }
  clipped.stroke(lines, hatch, 1);
}

// `length` must be above zero, which the callers ensure. At width 400 and length 100, a span of 20
// to 30 s starts at 80 and is 40 wide. Very short spans are widened to 2 so that they stay
// visible.
Rect spanRect(const SecondsRange& span, double width, double height, double length) {
  const double left = width * span.first / length;
  return Rect{{left, 0}, {std::max(width * span.second / length - left, 2.0), height}};
}

// A value's row in a plot `height` tall that shows `range` from bottom to top.
double plotY(double value, const SecondsRange& range, double height) {
  // Rows count downwards, hence the subtraction. With height 96 and a range of 37 to 53, the value
  // 50 lands on row 18 and 40 on row 78. The range must not be zero high.
  return height - height * (value - range.first) / (range.second - range.first);
}

// Needs a chart with a range, as `y` reads it unchecked; the chart view only makes this canvas
// when there is one. Shading goes down first, then the grid, then the lines, so that the data
// stays on top.
void drawPlot(GraphicsContext& context, Size size, const SpeedTestTraceChart& chart, double axisLength, int labelCount,
              const Theme::Colors& c) {
  const double w = size.width, h = size.height;
  // Keeps the divisor at 1 or more; a NaN fails the comparison and becomes 1 too.
  const double length = axisLength > 1 ? axisLength : 1;
  const auto y = [&](double value) { return plotY(value, *chart.range, h); };
  for (const SecondsRange& span : chart.shaded) drawHatchedSpan(context, spanRect(span, w, h, length), true, c);
  ChartGrid::drawTimeLines(labelCount, context, size);
  const std::vector<LevelLabelPlace> places = levelLabelPlaces(chart, h);
  // places[i] belongs to levels[i], an order that levelLabelPlaces preserves.
  for (std::size_t i = 0; i < places.size(); ++i) {
    ChartGrid::drawValueLine(places[i].y, chart.levels[i].label, places[i].below, context, w);
  }
  for (const SpeedTestTraceLine& line : chart.lines) {
    ChartPoints points;
    for (const SpeedTestTracePoint& point : line.points) {
      // Missing values stay in the list as empty points, so the path knows where to break.
      points.push_back(point.value ? std::optional(Point{w * point.seconds / length, y(*point.value)}) : std::nullopt);
    }
    const Color color = lineColor(line.look, c);
    context.stroke(ChartPath::line(points), color, lineStroke(line.look));
    if (!line.marksPoints) continue;
    for (const auto& point : points) {
      if (!point) continue;
      Path dot;
      dot.addEllipse(Rect{{point->x - 2.5, point->y - 2.5}, {5, 5}});
      // Filled dots for the first line and rings for the second, so the two can be told apart
      // where they overlap.
      if (line.look == Look::first) {
        context.fill(dot, color);
      } else {
        context.stroke(dot, color, 1.5);
      }
    }
  }
}

// A short piece of the real stroke for the legend. The inset of 1 at both ends leaves room for the
// round caps.
View lineSample(Look look, const Theme::Colors& c) {
  return Canvas([look, c](GraphicsContext& context, Size size) {
           Path path;
           path.moveTo({1, size.height / 2});
           path.addLine({size.width - 1, size.height / 2});
           context.stroke(path, lineColor(look, c), lineStroke(look));
         })
      .frame(FixedFrame{.width = 18, .height = 8});
}

}  // namespace

// Five labels at the quarters of the axis, in whole seconds. A length of 62 gives 0, 16, 31, 47
// and 62, since 15.5 and 46.5 round up.
std::vector<std::string> axisLabels(double lengthSeconds) {
  std::vector<std::string> labels;
  for (int i = 0; i < 5; ++i) labels.push_back(std::to_string(std::llround(lengthSeconds * i * 0.25)) + " s");
  return labels;
}

// Pairs the charts in order: four make two full rows, five leave the last one alone in a third.
// The std::min stops an odd count from reading past the end.
std::vector<std::vector<SpeedTestTraceChart>> chartRows(const std::vector<SpeedTestTraceChart>& charts) {
  std::vector<std::vector<SpeedTestTraceChart>> rows;
  for (std::size_t i = 0; i < charts.size(); i += 2) {
    rows.push_back({charts.begin() + static_cast<std::ptrdiff_t>(i),
                    charts.begin() + static_cast<std::ptrdiff_t>(std::min(i + 2, charts.size()))});
  }
  return rows;
}

// Decides for each level whether its label goes above or below its line. The result is in the
// order of chart.levels, and is empty when the chart has no range.
std::vector<LevelLabelPlace> levelLabelPlaces(const SpeedTestTraceChart& chart, double height) {
  std::vector<LevelLabelPlace> places;
  if (!chart.range) return places;
  for (const auto& level : chart.levels) places.push_back({plotY(level.value, *chart.range, height)});
  // Pointers are sorted, not the places, so the order of the result is kept. `places` must not
  // grow from here on, or the pointers would dangle.
  std::vector<LevelLabelPlace*> downwards;
  for (LevelLabelPlace& place : places) downwards.push_back(&place);
  std::stable_sort(downwards.begin(), downwards.end(), [](auto* a, auto* b) { return a->y < b->y; });
  std::optional<double> bottomOfAbove;
  for (LevelLabelPlace* place : downwards) {
    // Only the topmost label can run out of the plot at the top. Any other moves below its line
    // only when its rows would reach into the label above it, as with two close values.
    const bool nearTop = !bottomOfAbove && place->y < 16;
    const bool overlapsAbove = bottomOfAbove && ChartGrid::valueLabelRows(place->y, false).first < *bottomOfAbove;
    place->below = nearTop || overlapsAbove;
    // Taken after the side is chosen, since the next label must clear the rows really used.
    bottomOfAbove = ChartGrid::valueLabelRows(place->y, place->below).second;
  }
  return places;
}

View SpeedTestTraceChartView::body(BodyContext& cx) const {
  const Theme::Colors& c = Theme::colors(cx.environment());
  ViewList header{View(ChartHeader{chart.title, chart.symbol, std::nullopt, LabelMode::both})};
  ViewList legend;
  for (const SpeedTestTraceLine& line : chart.lines) {
    if (!line.name) continue;
    legend.push_back(HStack(VerticalAlignment::center, 4,
                            {lineSample(line.look, c),
                             Text(*line.name).font(Font::system(11, FontWeight::medium)).foregroundColor(c.text2)}));
  }
  // A single named line needs no key; one is added only when there are two to tell apart.
  if (legend.size() >= 2) header.push_back(HStack(VerticalAlignment::center, 10, std::move(legend)));
  // The canvas keeps copies of the chart, the length and the colours, because it may draw after
  // this body has returned. The label count doubles as the number of time lines, so the lines
  // match the labels below.
  View plot = chart.range
                  ? Canvas([chart = chart, length = length, count = static_cast<int>(labels.size()), c](GraphicsContext& context,
                                                                                                        Size size) {
                      drawPlot(context, size, chart, length, count, c);
                    })
                  : View(Text(std::string(StatFormat::missing) + " Not measured")
                             .font(Font::system(13, FontWeight::medium))
                             .foregroundColor(c.off));
  // Minimum and maximum height are equal, so a chart reading "Not measured" takes as much room as
  // a drawn one and the rows stay even.
  return VStack(HorizontalAlignment::leading, 6,
                {HStack(VerticalAlignment::center, 10, std::move(header)),
                 plot.frame(FlexibleFrame{.maxWidth = kInfinity, .minHeight = kPlotHeight, .maxHeight = kPlotHeight})
                     .background(ShapeStyle(c.chartPlate), RoundedRectangle(4)),
                 View(ChartTimeLabels(labels))})
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(chart.summary);
}

// One strip per result, then a key. A name column appears only when the events carry a name, as
// they do in a comparison.
View SpeedTestEventsView::body(BodyContext& cx) const {
  const Theme::Colors& c = Theme::colors(cx.environment());
  const double length = charts.lengthSeconds > 1 ? charts.lengthSeconds : 1;
  ViewList rows;
  for (const SpeedTestTraceEvents& events : charts.events) {
    ViewList row;
    if (events.name) {
      row.push_back(Text(*events.name)
                        .font(Font::system(11, FontWeight::semibold))
                        .foregroundColor(c.text2)
                        .frame(FixedFrame{.width = 14, .alignment = Alignment::leading()}));
    }
    row.push_back(Canvas([events, length, c](GraphicsContext& context, Size size) {
                    for (const SecondsRange& span : events.thermal) {
                      drawHatchedSpan(context, spanRect(span, size.width, size.height, length), false, c);
                    }
                    // Drawn after the hatching, so a swap mark stays visible on a span of thermal
                    // pressure.
                    for (const double at : events.swapWrites) {
                      const double x = size.width * at / length, middle = size.height / 2;
                      Path diamond;
                      diamond.moveTo({x, middle - 5});
                      diamond.addLine({x + 4, middle});
                      diamond.addLine({x, middle + 5});
                      diamond.addLine({x - 4, middle});
                      diamond.closeSubpath();
                      context.fill(diamond, c.hotText);
                    }
                  })
                      .frame(FlexibleFrame{.maxWidth = kInfinity, .minHeight = 14, .maxHeight = 14})
                      .background(ShapeStyle(c.chartPlate), RoundedRectangle(3)));
    rows.push_back(HStack(VerticalAlignment::center, 8, std::move(row))
                       .accessibilityElement(AccessibilityChildBehavior::ignore)
                       .accessibilityLabel(events.summary));
  }
  // Uses the same call as the strips, so the key can't drift from what it explains.
  View swatch = Canvas([c](GraphicsContext& context, Size size) {
                  drawHatchedSpan(context, Rect{{0, 0}, size}, false, c);
                }).frame(FixedFrame{.width = 18, .height = 10});
  // Hidden from screen readers, as each strip's summary already says in words what the two marks
  // show.
  rows.push_back(HStack(VerticalAlignment::center, 16,
                        {HStack(VerticalAlignment::center, 6, {swatch, Text(std::string(SpeedTestWords::thermalEvent))}),
                         HStack(VerticalAlignment::center, 6,
                                {Image::symbol("diamond.fill").font(Font::system(9)).foregroundStyle(c.hotText),
                                 Text(std::string(SpeedTestWords::swapEvent))})})
                     .font(Font::system(11, FontWeight::medium))
                     .foregroundStyle(c.text2)
                     .accessibilityHidden());
  return VStack(HorizontalAlignment::leading, 6, std::move(rows));
}

View SpeedTestTraceView::body(BodyContext& cx) const {
  const Theme::Colors& c = Theme::colors(cx.environment());
  const std::vector<std::string> labels = axisLabels(charts.lengthSeconds);
  std::vector<GridItem> rows;
  for (const auto& row : chartRows(charts.charts)) {
    ViewList cells;
    for (const SpeedTestTraceChart& chart : row) {
      // The 20 is the grid's column spacing and must change with it: a width of 620 leaves 300 for
      // each chart. The width is fixed, so a chart alone in its row doesn't stretch.
      cells.push_back(View(SpeedTestTraceChartView{chart, charts.lengthSeconds, labels})
                          .frame(FixedFrame{.width = (width - 20) * 0.5, .alignment = Alignment::leading()}));
    }
    rows.push_back(GridRow{std::move(cells)});
  }
  return VStack(HorizontalAlignment::leading, 14,
                {VStack(HorizontalAlignment::leading, 4,
                        {Text(std::string(SpeedTestWords::traceTitle))
                             .font(Font::system(16, FontWeight::semibold))
                             .foregroundColor(c.text1)
                             .accessibilityAddTraits(AccessibilityTrait::isHeader),
                         Text(std::string(SpeedTestWords::traceNote)).font(Font::system(13)).foregroundColor(c.text2)}),
                 Grid(Alignment::topLeading(), 20, 16, std::move(rows)), View(SpeedTestEventsView{charts})});
}

}  // namespace vorbel
