/*
 * Maps two rates to distances from a shared centre line and draws them as filled curves. The
 * tile's body reads both series from the history and hands them to the well, whose body shares the
 * values among its closures, builds a canvas for each slide frame and lays the hover over it. One
 * point function serves both the drawing and the search for columns to repaint, so the two agree
 * on where a sample lies. Both work in the plot's own coordinates and must then apply the slide's
 * origin in the same way. The shorter series sets the number of slots.
 */
#include "MonitorUI/HistoryTiles/Tile03MirroredNetwork.h"

#include "MonitorUI/Charts/ChartChange.h"
#include "MonitorUI/Charts/ChartGrid.h"
#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/ChartHover.h"
#include "MonitorUI/Charts/ChartHoverAxis.h"
#include "MonitorUI/Charts/ChartTimeLabels.h"
#include "MonitorUI/Charts/LiveScroll.h"
#include "MonitorUI/Charts/LiveSlide.h"
#include "MonitorUI/Charts/StillCanvas.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/DetailWindow/DetailEnvironment.h"
#include "MonitorUI/HistoryTiles/HistoryTileParts.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatKind.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace vorbel {

namespace T = Theme::Tile03;

namespace {

// Room kept free at the top and bottom so that a full-scale line stays off the edge: a height of
// 100 leaves 50 - 6 = 44 on each side. At a height of 12 or less nothing is left, and both curves
// lie on the centre line.
constexpr double edgeInset = 6;

// Full scale's distance from the centre line.
double amplitude(double height) { return std::max(height / 2 - edgeInset, 0.0); }

// Sizes come from the slide's frame, not from the canvas, because the plot can sit at an offset
// inside it. The fills go down first, then the curves, then the centre line, which therefore stays
// visible over both areas.
void drawPlot(GraphicsContext& context, const std::vector<std::optional<double>>& down,
              const std::vector<std::optional<double>>& up, const LiveSlideFrame& slide) {
  const double w = slide.plot.width, h = slide.plot.height, m = h / 2;
  const auto p = Tile03MirroredNetwork::points(down, up, w, h);
  const Theme::Colors& c = Theme::colors(context.environment());
  GraphicsContext cx = context;
  cx.translateBy(slide.origin.x, slide.origin.y);
  // The gradient runs from the centre line to the plot's edge whatever the curve's height, so a
  // given height has the same tint all along the chart. The download's ends at 0, the upload's at
  // h.
  const auto fade = [&](Color color, double edgeY) {
    Gradient g;
    g.stops = {{color.withOpacity(T::fillOpacityAtCenter), 0}, {color.withOpacity(T::fillOpacityAtEdge), 1}};
    return Shading::linearGradient(g, {0, m}, {0, edgeY});
  };
  // Asked after the shift, so that the bounds are in the coordinates of the points they cut.
  const std::optional<Rect> bounds = cx.drawnBounds();
  const ChartCut downNear = ChartPath::around(p.down, bounds, ChartPath::lineReach(T::lineWidth));
  const ChartCut upNear = ChartPath::around(p.up, bounds, ChartPath::lineReach(T::lineWidth));
  cx.fill(ChartPath::area(downNear, m), fade(c.netDown, 0));
  cx.fill(ChartPath::area(upNear, m), fade(c.netUp, h));
  const StrokeStyle line{.lineWidth = T::lineWidth, .lineCap = LineCap::round, .lineJoin = LineJoin::round};
  cx.stroke(ChartPath::line(downNear), c.netDown, line);
  cx.stroke(ChartPath::line(upNear), c.netUp, line);
  Path centre;
  // Minus the origin is the canvas's left edge in shifted coordinates: with an origin of -10 the
  // line starts at 10, so it does not slide along with the curves.
  centre.moveTo({-slide.origin.x, m});
  centre.addLine({w, m});
  cx.stroke(centre, c.tile03.centerLine, 1);
}

using Values = std::vector<std::optional<double>>;

// What one plot is drawn from. The values are shared: a day of minutes of each rate goes into
// every closure that draws or names the plot. The series' finished parts tell the plot of the
// second before which values are alike without walking them.
struct PlotInputs {
  std::shared_ptr<const Values> down, up;
  std::shared_ptr<const ChartSeries::Finished> downFinished, upFinished;
  LiveSlideFrame slide;
  bool operator==(const PlotInputs& o) const {
    const auto same = [](const std::shared_ptr<const Values>& a, const std::shared_ptr<const Values>& b, std::size_t alike) {
      // One shared vector settles it at once. Otherwise the count of values known alike spares the
      // walk over the finished part; comparing pointers alone would take a rebuilt copy with equal
      // values for a change.
      return a == b || sameValuesAfter(*a, *b, alike);
    };
    return slide == o.slide && same(down, o.down, ChartSeries::alikeCount(downFinished, o.downFinished)) &&
           same(up, o.up, ChartSeries::alikeCount(upFinished, o.upFinished));
  }
};

// Only the columns around the points that moved (see Tile02's plot).
// How far beyond a point's columns its drawing reaches: the line's width.
constexpr double lineReach = T::lineWidth + 2;

std::optional<Rect> plotChange(const PlotInputs& before, const PlotInputs& now, Size) {
  // A different slide moves the whole drawing, so no smaller part can be named.
  if (before.slide != now.slide) return std::nullopt;
  const double w = now.slide.plot.width, h = now.slide.plot.height, reach = lineReach;
  const auto was = Tile03MirroredNetwork::points(*before.down, *before.up, w, h);
  const auto is = Tile03MirroredNetwork::points(*now.down, *now.up, w, h);
  const std::optional<Rect> part =
      ChartChange::together(ChartChange::columns(was.down, is.down, w, h, reach), ChartChange::columns(was.up, is.up, w, h, reach));
  // The columns were found in plot coordinates, so they take the same shift that drawPlot gives
  // the curves; without it a strip beside the moved points would be repainted.
  return part ? std::optional(part->offsetBy(now.slide.origin.x, now.slide.origin.y)) : std::nullopt;
}

View valueRow(StatKind kind, Color color, std::optional<double> rate, DetailChartSize size, const Theme::Colors& c) {
  return HStack(VerticalAlignment::center, size.space(4),
                {SymbolSource::image(symbolName(kind))
                     .font(Font::system(size.text(15), FontWeight::bold))
                     .foregroundStyle(color)
                     .accessibilityLabel(label(kind)),
                 ValueText(StatFormat::networkRateText(rate), size.number(T::valueNumber), size.text(T::valueUnit),
                           FontWeight::semibold, FontWeight::medium, color, c.text3, 2)})
      .accessibilityElement(AccessibilityChildBehavior::combine);
}

}  // namespace

double Tile03MirroredNetwork::deflection(double bytesPerSecond) {
  // The negated test also catches a value that is not a number, along with zero and negative
  // rates. Written as a plain "<= 0" it would let such a value through to the square root and on
  // into a point.
  if (!(bytesPerSecond > 0)) return 0;
  // The root keeps small rates visible: 400,000 is 1% of full scale but takes 10% of the
  // amplitude, and 10,000,000 takes half. Rates above full scale are held at 1, so the curve stays
  // inside the plot.
  return std::sqrt(std::min(bytesPerSecond, fullScaleBytesPerSecond) / fullScaleBytesPerSecond);
}

Tile03MirroredNetwork::Points Tile03MirroredNetwork::points(const std::vector<std::optional<double>>& down,
                                                            const std::vector<std::optional<double>>& up, double width,
                                                            double height) {
  // At a height of 100 the centre is 50 and the amplitude 44, so 10,000,000 bytes per second puts
  // a download at 50 - 22 = 28 and an upload at 50 + 22 = 72.
  const double m = height / 2, a = amplitude(height);
  return {LiveScroll::resting.points(down, width, [=](double r) { return m - a * deflection(r); }),
          LiveScroll::resting.points(up, width, [=](double r) { return m + a * deflection(r); })};
}

std::optional<ChartHoverReadout> Tile03MirroredNetwork::readout(int index, const KeptSeries& down, const KeptSeries& up,
                                                                HistoryRange range) {
  if (index < 0) return std::nullopt;
  std::vector<ChartHoverReadout::Value> values;
  std::optional<WallTime> time;
  const auto add = [&](const KeptSeries& series, StatKind kind) {
    const std::size_t i = std::size_t(index);
    // A rate whose series ends before the index, or has no value there, is left out while the
    // other can still be shown. The time is set only together with a value, so having no time
    // means that neither rate had one.
    if (i >= series.size() || !series.samples[i].value) return;
    values.push_back({label(kind), StatFormat::networkRate(series.samples[i].value)});
    time = series.timeAt(i);
  };
  add(down, StatKind::networkDown);
  add(up, StatKind::networkUp);
  if (!time) return std::nullopt;
  // The last slot as body counts them, by the shorter series: with 300 and 301 samples, index 299
  // is the live one.
  const bool live = std::size_t(index) + 1 == std::min(down.size(), up.size());
  return ChartHoverReadout(hoverMoment(range, *time, live), std::move(values));
}

View Tile03MirroredNetwork::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const LiveSeriesReader readSeries(cx, history);
  // Each rate's newest time, kept apart from one second to the next (see KeptSeries).
  const State<std::shared_ptr<ChartNewestTimes>> newestTimes = cx.state(std::make_shared<ChartNewestTimes>());
  ChartNewestTimes& times = **newestTimes;
  return wellApart(Tile03NetworkWell{
      chartMachineAt(machine, env.get<HistoryRangeKey>()),
      KeptSeries::of(readSeries.chartSeries(SeriesKey(SeriesKey::Case::networkInBytesPerSecond)), times, 0),
      KeptSeries::of(readSeries.chartSeries(SeriesKey(SeriesKey::Case::networkOutBytesPerSecond)), times, 1)});
}

View Tile03NetworkWell::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const DetailChartSize size = env.get<DetailChartSizeKey>();
  const HistoryRange range = env.get<HistoryRangeKey>();
  const Theme::Colors& c = Theme::colors(env);
  const auto downShared = std::make_shared<const Values>(this->down.samples.values());
  const auto upShared = std::make_shared<const Values>(this->up.samples.values());
  // These names hide the members of the same name, which is why the code below reaches the kept
  // series through this.
  const Values &down = *downShared, &up = *upShared;
  const int slots = int(std::min(down.size(), up.size()));
  const double plotHeight = std::max(size.plotHeight(T::chartHeight), size.space(T::smallestChartHeight));
  const ChartTimeLabels labels = timeLabels(range, env.get<WallClockKey>()->now(), env.calendar, env.locale, env.timeZone);
  const int labelCount = labels.count();

  // The slide gets its instant only in the five-minute range with live charts; otherwise it gets
  // none. The frame is part of the canvas's inputs, so a moved frame counts as a changed drawing
  // even when the values are the same.
  LiveSlide moving(range == HistoryRange::fiveMinutes && env.get<ChartsLiveKey>() ? machine.liveAt : std::nullopt, slots,
                   0, 0, std::nullopt, false,
                   [downShared, upShared, downFinished = this->down.samples.finished(),
                    upFinished = this->up.samples.finished()](const LiveSlideFrame& frame) {
                     PlotInputs inputs{downShared, upShared, downFinished, upFinished, frame};
                     return Canvas(inputs, [inputs](GraphicsContext& g, Size) {
                       drawPlot(g, *inputs.down, *inputs.up, inputs.slide);
                     }, CanvasChange<PlotInputs>(plotChange));
                   });
  // The rates' scale is fixed: a sample once drawn stays as it is while the chart slides, when
  // both series span the same seconds (each is spread over its own length).
  if (down.size() == up.size()) moving.strip = LiveSlideStrip{{down, up}, 0, 2, lineReach};
  // The strip has to be set before this move. Clipping cuts off what the slide carries past the
  // plot's edge.
  View slide = View(std::move(moving)).clipped().accessibilityHidden();
  // The hover's readout shares one copy of the series: the hover and its geometry reader copy
  // the closure at every placement.
  const auto follow = [down = this->down.follow(), up = this->up.follow()] {
    // Either series may have nothing to follow, so each is tested before it is called.
    if (down) down();
    if (up) up();
  };
  // The time lines lie in a background that depends on the label count alone, so a new sample does
  // not change them.
  View plot = ZStack({slide, View(ChartHover{ChartHoverAxis::live(slots), 0,
                                             [series = std::make_shared<const std::array<KeptSeries, 2>>(
                                                  std::array<KeptSeries, 2>{this->down, this->up}),
                                              range](int i) {
                                               return Tile03MirroredNetwork::readout(i, (*series)[0], (*series)[1], range);
                                             },
                                             follow})})
                  .background(View(StillCanvas<int>{labelCount, [labelCount](GraphicsContext& g, Size s) {
                    ChartGrid::drawTimeLines(labelCount, g, s);
                  }}))
                  .frame(FixedFrame{.height = plotHeight});
  // The spacer pushes the download's number to the top and the upload's to the bottom, each beside
  // its own half of the plot. The shared plotHeight keeps the column level with the chart.
  View values = VStack(HorizontalAlignment::leading, std::nullopt,
                       {valueRow(StatKind::networkDown, c.netDown, newestValue(down), size, c), Spacer(0),
                        valueRow(StatKind::networkUp, c.netUp, newestValue(up), size, c)})
                    .padding(Edge::vertical, size.space(10))
                    .frame(FixedFrame{.width = std::max(T::smallestValuesColumnWidth, size.space(T::valuesColumnWidth)),
                                      .alignment = Alignment::leading()})
                    .frame(FixedFrame{.height = plotHeight});
  // Made transparent, not left out, so the well keeps its layout when there is no machine to show.
  View header = View(ChartHeader{"Network", "network", label(range), LabelMode::both}).opacity(machine.shown ? 1 : 0);
  View row = HStack(VerticalAlignment::top, size.space(16),
                    {VStack(HorizontalAlignment::center, size.space(8), {plot, View(labels)}), values});
  return inChartWell(VStack(HorizontalAlignment::leading, size.space(8), {header, row}), size.wellPadding(),
                     env.colorScheme)
      .accessibilityElement(AccessibilityChildBehavior::combine);
}

}  // namespace vorbel
