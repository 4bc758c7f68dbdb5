#include "MonitorUI/HistoryTiles/Tile02SmoothArea.h"

#include "MonitorUI/Charts/ChartChange.h"
#include "MonitorUI/Charts/ChartGradients.h"
#include "MonitorUI/Charts/ChartGrid.h"
#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/ChartHover.h"
#include "MonitorUI/Charts/ChartHoverAxis.h"
#include "MonitorUI/Charts/ChartTimeLabels.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Charts/LiveNowDot.h"
#include "MonitorUI/Charts/NowDot.h"
#include "MonitorUI/Charts/LiveScroll.h"
#include "MonitorUI/Charts/LiveSlide.h"
#include "MonitorUI/Charts/StillCanvas.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/DetailWindow/DetailEnvironment.h"
#include "MonitorUI/HistoryTiles/HistoryTileParts.h"
#include "MonitorUI/HistoryTiles/KeptSeries.h"
#include "MonitorUI/HistoryTiles/UnreportedReading.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace vorbel {

namespace T = Theme::Tile02;

namespace Tile02SmoothAreaModel {

double y(double value, double height) {
  const double v = std::clamp(value, 0.0, 1.0);
  return (height - T::bottomInset) - (height - T::bottomInset - T::topInset) * v;
}

namespace {

// Counted for tests, from any thread.
constinit std::atomic<std::uint64_t> pointsPlacedCount{0};

// The height of each point placed in a plot of that height, counted.
ChartYMapping placing(double height) {
  return [height](double v) {
    pointsPlacedCount.fetch_add(1, std::memory_order_relaxed);
    return y(v, height);
  };
}

// Whether Qt can draw a curve through the point: not where it is not a number.
bool isNumber(const std::optional<Point>& p) { return !p || (std::isfinite(p->x) && std::isfinite(p->y)); }

Frame withNewest(ChartPoints points, std::size_t notNumbers, const std::vector<std::optional<double>>& values,
                 double width, double height) {
  Frame f{std::move(points), newestValue(values), std::nullopt, notNumbers};
  if (f.now) f.nowPoint = Point{width, y(*f.now, height)};
  return f;
}

}  // namespace

std::uint64_t pointsPlaced() { return pointsPlacedCount.load(std::memory_order_relaxed); }

Frame frame(const std::vector<std::optional<double>>& values, double width, double height) {
  ChartPoints points = LiveScroll::resting.points(values, width, placing(height));
  const auto notNumbers = std::size_t(std::count_if(points.begin(), points.end(), [](const auto& p) { return !isNumber(p); }));
  return withNewest(std::move(points), notNumbers, values, width, height);
}

Frame frameAfter(const Frame& before, const std::vector<std::optional<double>>& valuesBefore,
                 const std::vector<std::optional<double>>& values, double width, double height, std::size_t alike) {
  const std::size_t n = values.size();
  if (n < 3 || valuesBefore.size() != n || before.points.size() != n) return frame(values, width, height);
  ChartPoints points = before.points;
  std::size_t notNumbers = before.notNumbers;
  const ChartYMapping placed = placing(height);
  for (std::size_t i = std::min(alike, n); i < n; ++i) {
    // The newest point eases from the value before it.
    const bool moved = values[i] != valuesBefore[i] || (i + 1 == n && values[i - 1] != valuesBefore[i - 1]);
    if (!moved) continue;
    notNumbers -= !isNumber(points[i]);
    points[i] = LiveScroll::resting.point(values, i, width, placed);
    notNumbers += !isNumber(points[i]);
  }
  return withNewest(std::move(points), notNumbers, values, width, height);
}

std::optional<LiveNowDotMark> nowMark(const std::vector<std::optional<double>>& values, double width, double height) {
  const std::size_t n = values.size();
  if (n == 0 || !values.back()) return std::nullopt;
  const auto heightAt = [&](std::size_t back) -> std::optional<double> {
    if (n <= back || !values[n - 1 - back]) return std::nullopt;
    return y(*values[n - 1 - back], height);
  };
  LiveNowDotMark mark;
  mark.point = {width, y(*values.back(), height)};
  mark.color = heatRamp(heatOfLoad(*values.back()));
  mark.radius = NowDot::radius;
  mark.haloRadius = T::haloRadius;
  mark.previousY = heightAt(1);
  mark.beforeY = heightAt(2);
  mark.step = LiveSlideGeometry::stepAcross(width, int(n));
  return mark;
}

}  // namespace Tile02SmoothAreaModel

namespace {

using Values = std::vector<std::optional<double>>;

// What one plot is drawn from, and its points, worked out once: a window repaints the newest
// columns band by band, and the change that names them compares the points before and now. The
// values are shared: a day of minutes goes into every closure that draws or names the plot. The
// series' finished part, when the values begin with it, tells the plot of the second before
// which of them are alike without walking them.
struct PlotInputs {
  std::shared_ptr<const Values> values;
  std::shared_ptr<const ChartSeries::Finished> finished;
  LiveSlideFrame slide;
  bool showsDot = false;
  std::shared_ptr<std::optional<Tile02SmoothAreaModel::Frame>> points =
      std::make_shared<std::optional<Tile02SmoothAreaModel::Frame>>();

  const Tile02SmoothAreaModel::Frame& frame() const {
    if (!*points) *points = Tile02SmoothAreaModel::frame(*values, slide.plot.width, slide.plot.height);
    return **points;
  }
  // The frame, worked out from `before`'s at the same plot size: only the points whose values
  // changed are placed again.
  const Tile02SmoothAreaModel::Frame& frameAfter(const PlotInputs& before) const {
    if (!*points && before.slide.plot == slide.plot)
      *points = Tile02SmoothAreaModel::frameAfter(before.frame(), *before.values, *values, slide.plot.width,
                                                  slide.plot.height, alikeWith(before));
    return frame();
  }
  // How many of the oldest values are known alike in both without looking.
  std::size_t alikeWith(const PlotInputs& o) const { return ChartSeries::alikeCount(finished, o.finished); }
  bool operator==(const PlotInputs& o) const {
    return (values == o.values || sameValuesAfter(*values, *o.values, alikeWith(o))) && slide == o.slide &&
           showsDot == o.showsDot;
  }
};

// The still dot's colour: the newest load's heat.
Color dotColor(const Tile02SmoothAreaModel::Frame& f) { return f.now ? heatRamp(heatOfLoad(*f.now)) : Color{}; }

// How far the line's drawing reaches beyond its curve: half its width and a pixel of antialiasing.
constexpr double lineReach = ChartPath::lineReach(T::lineWidth);

// The area, line, baseline and (when still) the dot of one plot, in a slide's frame.
void drawPlot(GraphicsContext& context, const PlotInputs& inputs) {
  const LiveSlideFrame& slide = inputs.slide;
  const double w = slide.plot.width, h = slide.plot.height;
  const auto& f = inputs.frame();
  GraphicsContext cx = context;
  cx.translateBy(slide.origin.x, slide.origin.y);
  Path clip;
  clip.addRect({{-slide.origin.x, -h}, {2 * w + slide.origin.x, 3 * h}});
  cx.clip(clip);
  const ChartCut drawn = ChartPath::around(f.points, cx.drawnBounds(), lineReach);
  const Point zero{0, h - T::bottomInset}, full{0, T::topInset};
  cx.fill(ChartPath::area(drawn, h), Shading::linearGradient(heatAreaGradient(), zero, full));
  cx.stroke(ChartPath::line(drawn), Shading::linearGradient(heatLineGradient(), zero, full),
            StrokeStyle{.lineWidth = T::lineWidth, .lineCap = LineCap::round, .lineJoin = LineJoin::round});
  Path baseline;
  baseline.moveTo({-slide.origin.x, h - 0.5});
  baseline.addLine({w, h - 0.5});
  cx.stroke(baseline, Theme::colors(cx.environment()).tile02.baseline, 1);
  if (inputs.showsDot && f.nowPoint) drawStillNowDot(cx, *f.nowPoint, dotColor(f), NowDot::radius, T::haloRadius);
}

// How far a plot's drawing reaches beyond its points: the line's, or the still dot's where the
// plot draws it (a moving dot is drawn apart, over the sliding pictures).
double reachBeyondPoints(bool showsDot) {
  return showsDot ? stillNowDotArea({}, NowDot::radius, T::haloRadius).width() / 2 : lineReach;
}

// Where the still dot draws; nothing without one.
Rect dotArea(const Tile02SmoothAreaModel::Frame& f) {
  return f.nowPoint ? stillNowDotArea(*f.nowPoint, NowDot::radius, T::haloRadius) : Rect{};
}

// Only the columns around the points that moved, and of them the rows the line took, with the
// dot where it was and where it is: between the points landing on a long range's axis, the
// newest second alone moves the line and its dot.
std::optional<Rect> plotChange(const PlotInputs& before, const PlotInputs& now, Size) {
  if (before.slide != now.slide || before.showsDot != now.showsDot) return std::nullopt;
  const double w = now.slide.plot.width, h = now.slide.plot.height;
  const auto &was = before.frame(), &is = now.frameAfter(before);
  const ChartChange::Known known{.alike = now.alikeWith(before), .finite = !was.notNumbers && !is.notNumbers};
  std::optional<Rect> part = ChartChange::rowsOfArea(was.points, is.points, w, h, lineReach, known);
  if (now.showsDot && (was.nowPoint != is.nowPoint || dotColor(was) != dotColor(is)))
    part = ChartChange::together(part, ChartChange::together(dotArea(was), dotArea(is)));
  return part ? std::optional(part->offsetBy(now.slide.origin.x, now.slide.origin.y)) : std::nullopt;
}

View plotCanvas(PlotInputs inputs) {
  return Canvas(inputs, [inputs](GraphicsContext& g, Size) { drawPlot(g, inputs); }, CanvasChange<PlotInputs>(plotChange));
}

// The heights of the 50% and 100% guides in a plot of that height.
struct GuideRows {
  double half, full;
};
GuideRows guideRows(double height) {
  return {std::round(Tile02SmoothAreaModel::y(0.5, height)), std::round(Tile02SmoothAreaModel::y(1, height))};
}

// Time lines and the 50% and 100% guides, behind the plot.
void drawGrid(GraphicsContext& cx, Size size, int labelCount) {
  ChartGrid::drawTimeLines(labelCount, cx, size);
  const GuideRows rows = guideRows(size.height);
  ChartGrid::drawValueLine(rows.half, std::nullopt, false, cx, size.width);
  ChartGrid::drawValueLine(rows.full, std::nullopt, true, cx, size.width);
}

// The guides' labels, in front of the plot so that a high load's area never covers them; the
// 100% label only where two labels fit.
void drawGridLabels(GraphicsContext& cx, Size size) {
  // Worded once: the labels are asked for in every band a window repaints across the plot.
  static const std::string half = StatFormat::percent(0.5), full = StatFormat::percent(1.0);
  const GuideRows rows = guideRows(size.height);
  ChartGrid::drawValueLabel(rows.half, half, false, cx);
  if (ChartGrid::hasRoomForTwoLabels((size.height - T::bottomInset - T::topInset) / 2))
    ChartGrid::drawValueLabel(rows.full, full, true, cx);
}

SeriesKey loadKey(ChipPart part) {
  return SeriesKey(part == ChipPart::cpu ? SeriesKey::Case::cpuLoad : SeriesKey::Case::gpuLoad);
}

}  // namespace

std::optional<ChartHoverReadout> Tile02AreaWell::readout(int index, HistoryRange range) const {
  if (index < 0 || index >= int(samples.size()) || !samples[std::size_t(index)].value) return std::nullopt;
  const TimedValue& s = samples[std::size_t(index)];
  const bool newest = index + 1 == int(samples.size());
  return ChartHoverReadout(hoverMoment(range, KeptSeries::timeAt(samples, std::size_t(index), newestTime), newest),
                           StatFormat::percent(*s.value));
}

bool Tile02AreaWell::operator==(const Tile02AreaWell& o) const {
  return machine == o.machine && kind == o.kind && unreported == o.unreported && newestTime == o.newestTime &&
         heardApart == o.heardApart && KeptSeries::same(samples, o.samples, newestTime);
}

View Tile02AreaWell::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const DetailChartSize size = env.get<DetailChartSizeKey>();
  const HistoryRange range = env.get<HistoryRangeKey>();
  const bool chartsLive = env.get<ChartsLiveKey>();
  const Theme::Colors& c = Theme::colors(env);
  const auto shared = std::make_shared<const Values>(samples.values());
  const Values& values = *shared;
  const bool live = range == HistoryRange::fiveMinutes;
  const bool moves = live && liveLevelMoves(env, machine);
  const double plotHeight = size.plotHeight(T::chartHeight);
  const WallTime now = env.get<WallClockKey>()->now();
  const ChartTimeLabels labels = timeLabels(range, now, env.calendar, env.locale, env.timeZone);
  const int labelCount = labels.count();

  // The instant the newest sample was heard comes from the holder where the tile keeps it apart:
  // only the slide and its dot follow it while the well stays.
  const std::shared_ptr<const ChartNewestTime> heardFrom = heardApart ? newestTime : nullptr;
  LiveSlide slide(live && chartsLive ? machine.liveAt : std::nullopt, int(values.size()), 0, T::haloRadius, std::nullopt, moves,
                  [shared, finished = samples.finished(), moves](const LiveSlideFrame& frame) {
                    return plotCanvas({shared, finished, frame, !moves});
                  });
  if (live && chartsLive) slide.heardFrom = heardFrom;
  // The y axis is fixed: a sample once drawn stays as it is while the chart slides. Flat values
  // draw a level line over a level area, the same in every column, unless the still dot marks
  // the newest.
  if (live) slide.strip = LiveSlideStrip{{values}, 0, 2, reachBeyondPoints(!moves), false, moves};
  ViewList plotLayers{View(std::move(slide))};
  if (moves)
    plotLayers.push_back(LiveNowDot{machine.liveAt, LiveNowDot::Travel::alongSlide,
                                    [shared](Size s) { return Tile02SmoothAreaModel::nowMark(*shared, s.width, s.height); },
                                    heardFrom});
  plotLayers.push_back(StillCanvas<int>{0, [](GraphicsContext& g, Size s) { drawGridLabels(g, s); }});
  // The hover's readout shares one copy of the samples (the machine is no part of it): the hover
  // and its geometry reader copy the closure at every placement.
  plotLayers.push_back(ChartHover{ChartHoverAxis::live(int(values.size())), 0,
                                  [well = std::make_shared<const Tile02AreaWell>(
                                       Tile02AreaWell{{}, kind, samples, false, newestTime}),
                                   range](int i) {
                                    return well->readout(i, range);
                                  },
                                  KeptSeries::follow(newestTime)});
  View plot = ZStack(std::move(plotLayers))
                  .background(View(StillCanvas<int>{labelCount, [labelCount](GraphicsContext& g, Size s) {
                    drawGrid(g, s, labelCount);
                  }}))
                  .frame(FixedFrame{.height = plotHeight});
  if (unreported)
    plot = unreportedNote(UnreportedReading::gpuUse, plotHeight, env);

  const std::optional<double> newest = newestValue(values);
  const Color valueColor = newest ? heatRamp(heatOfLoad(*newest)) : c.off;
  const double columnWidth = std::max(T::smallestValueColumnWidth, size.space(T::valueColumnWidth));
  View value = HStack(VerticalAlignment::center, size.space(4),
                      {SymbolSource::image(symbolName(kind))
                           .font(Font::system(size.text(T::valueUnit), FontWeight::bold))
                           .accessibilityHidden(),
                       ValueText(StatFormat::percentText(newest), size.number(T::valueNumber), size.text(T::valueUnit),
                                 FontWeight::semibold, FontWeight::semibold, valueColor, std::nullopt, 2)})
                   .foregroundStyle(valueColor)
                   .frame(FixedFrame{.height = size.space(44)})
                   .frame(FixedFrame{.width = columnWidth, .height = plotHeight, .alignment = Alignment::topLeading()});

  const std::optional<ChipPart> chipPart = part(kind);
  View header = View(ChartHeader{label(kind), std::string(symbolName(chipPart.value_or(ChipPart::cpu))), label(range),
                                 LabelMode::both})
                    .opacity(machine.shown ? 1 : 0);
  View plotColumn = VStack(HorizontalAlignment::center, size.space(8), {plot, View(labels)});
  View row = HStack(VerticalAlignment::top, size.space(16), {plotColumn, value});
  return inChartWell(VStack(HorizontalAlignment::leading, size.tileGap(), {header, row}), size.wellPadding(),
                     env.colorScheme)
      .accessibilityElement(AccessibilityChildBehavior::combine);
}

Tile02SmoothArea::Tile02SmoothArea(const std::optional<MachineEntry>& entry, std::shared_ptr<const HistoryStore> history,
                                   std::vector<ChipPart> parts)
    : machine(LiveChartMachine::of(entry)),
      gpuUseUnreported(isUnreported(UnreportedReading::gpuUse, entry)),
      history(std::move(history)),
      parts(std::move(parts)) {}

View Tile02SmoothArea::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const LiveSeriesReader readSeries(cx, history);
  // Each part's newest time and the instant its sample was heard, kept apart in one holder from
  // one second to the next: a well is then the same while only those move, its hover reads the
  // times there and, while its line slides level, its slide the instant. A line that moves makes
  // its well again anyway: its slide takes the instant from the machine, and the holder's new
  // instant makes nothing else again.
  const State<std::shared_ptr<ChartNewestTimes>> newestTimes = cx.state(std::make_shared<ChartNewestTimes>());
  const LiveChartMachine shown = chartMachineAt(machine, env.get<HistoryRangeKey>());
  ViewList wells;
  for (ChipPart p : parts) {
    if (p == ChipPart::neuralEngine) continue;
    const StatKind kind = p == ChipPart::cpu ? StatKind::cpuLoad : StatKind::gpuLoad;
    const bool unreported = kind == StatKind::gpuLoad && gpuUseUnreported;
    KeptSeries samples =
        KeptSeries::of(readSeries.chartSeries(loadKey(p)), **newestTimes, p == ChipPart::cpu ? 0 : 1, shown.liveAt);
    const bool heardApart = shown.liveAt && samples.samples.secondsApart() && samples.samples.level();
    wells.push_back(View(Tile02AreaWell{heardApart ? shown.heardApart() : shown, kind, std::move(samples.samples),
                                        unreported, std::move(samples.newestTime), heardApart})
                        .id(int(p)));
  }
  return VStack(HorizontalAlignment::leading, env.get<DetailChartSizeKey>().tileGap(), std::move(wells));
}

}  // namespace vorbel
