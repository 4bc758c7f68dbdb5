/*
 * Draws the last five minutes of one processor, CPU or GPU, as a clock plate above a temperature
 * plate, with slowed stretches hatched on both and a readout column beside them. Each call of body
 * turns the history into a series, the series into a model and the model into a colour ramp;
 * plateView wraps these in a Plate and stacks the background, the sliding drawing, the hot line
 * and the now dot, with the hover on top. Lines and dots take their heights from Tile09PlateScale
 * through Plate, so they meet at the same point.
 */
#include "MonitorUI/HistoryTiles/Tile09ThrottleChart.h"

#include "MonitorUI/Charts/ChartGrid.h"
#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/ChartHover.h"
#include "MonitorUI/Charts/ChartHoverAxis.h"
#include "MonitorUI/Charts/ChartPath.h"
#include "MonitorUI/Charts/ChartTimeLabels.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Charts/LiveNowDot.h"
#include "MonitorUI/Charts/LiveScroll.h"
#include "MonitorUI/Charts/LiveSlide.h"
#include "MonitorUI/Charts/NowDot.h"
#include "MonitorUI/HistoryTiles/HistoryTileParts.h"
#include "MonitorUI/HistoryTiles/Tile09ThrottleLabels.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "Platform/ViewKit/Controls.h"
#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/History/HistoryStore.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vorbel {

namespace T = Theme::Tile09;

namespace {

// The overhang is room right of the plot for the half of the now dot that reaches past the newest
// sample. The insets keep the highest and lowest values off the plate's edges.
constexpr double dotOverhang = 8, clockInsetY = 10, tempInsetY = 8;
// Serves as the label row and also gives drawBackground its line count, so grid lines and labels
// are divided alike.
const ChartTimeLabels fiveMinuteLabels(5, ChartTimeLabelStyle::everyMinute());

using Values = std::vector<std::optional<double>>;

// What one plate draws: its values, their heights and their colours.
struct Plate {
  // Held by value: the drawing closures in plateView capture the whole plate and so don't depend
  // on the locals of body.
  Tile09ThrottleModel model;
  Tile09PlateKind kind;
  Tile09TempRamp ramp;

  const Values& values() const { return kind == Tile09PlateKind::clock ? model.clockGHz : model.tempF; }
  // The clock scale follows the model's range and can change with new samples, while the
  // temperature scale is fixed. keptStrip depends on that difference.
  double y(double v, double h) const {
    return kind == Tile09PlateKind::clock ? Tile09PlateScale::clockY(v, model.clockRange(), h)
                                          : Tile09PlateScale::tempY(v, h);
  }
  // Uses the same heat rule and the same fallback colour as Tile09TempRamp, so the dot matches the
  // end of the line.
  Color dotColor(double v, const Theme::Colors& c) const {
    if (kind == Tile09PlateKind::clock) return c.clockLine;
    return model.thresholds ? heatRamp(heatOfTemperature(v, *model.thresholds)) : c.text2;
  }
  ChartPoints points(const Values& list, double w, double h) const {
    return LiveScroll::resting.points(list, w, [&](double v) { return y(v, h); });
  }
  bool operator==(const Plate&) const = default;
};

// A gradient of the ramp along the temperature axis, each colour at its own opacity.
Gradient rampGradient(const Tile09TempRamp& ramp, const std::function<double(int)>& opacity) {
  Gradient g;
  // Stops are spread evenly: of five colours, the third is at 2 / 4 = 0.5. A single colour is put
  // at 0, which avoids dividing by zero.
  const int last = int(ramp.colors.size()) - 1;
  for (int k = 0; k <= last; ++k)
    g.stops.push_back({ramp.colors[std::size_t(k)].withOpacity(opacity(k)), last > 0 ? double(k) / last : 0});
  return g;
}

void drawBands(GraphicsContext& cx, const Plate& plate, double w, double h) {
  const Theme::Colors& c = Theme::colors(cx.environment());
  const auto ranges = plate.model.bandRanges(w);
  const std::optional<Rect> drawn = cx.drawnBounds();
  for (std::size_t s = 0; s < ranges.size(); ++s) {
    const auto [x0, x1] = ranges[s];
    if (drawn && (x1 + 1 < drawn->minX() || x0 - 1 > drawn->maxX())) continue;  // its edges' width beyond
    // Ranges and spans share their index. The reason at a span's first sample colours the whole
    // band.
    const std::optional<ClockSlowdown> reason = plate.model.reasons[std::size_t(plate.model.spans[s].first)];
    // Only heat gets the hot tint; a slowdown for another reason, or without one, is white.
    const Color tint = reason == ClockSlowdown::heat ? c.hotRamp : Color::white();
    const Rect band{{x0, 0}, {x1 - x0, h}};
    cx.fill(Path(band), tint.withOpacity(T::bandFillOpacity));
    // The clip is set inside a layer, so it holds for this band's hatch and not for the edges or
    // the bands after it.
    cx.drawLayer([&](GraphicsContext& g) {
      g.clip(Path(band));
      Path hatch;
      // Each line rises at 45 degrees from (x, h) to (x + h, 0), so the first starts h left of the
      // band to reach its top left corner. The step is the pitch times √2 because the distance
      // between slanted lines is shorter than along x: a pitch of 5 steps by 7.07 and leaves 5
      // between lines.
      for (double x = band.origin.x - h; x <= band.origin.x + band.size.width; x += T::hatchPitch * std::sqrt(2.0)) {
        hatch.moveTo({x, h});
        hatch.addLine({x + h, 0});
      }
      g.stroke(hatch, tint.withOpacity(T::hatchOpacity), T::hatchWidth);
    });
    Path edges;
    for (double x : {x0, x1}) {
      edges.moveTo({x, 0});
      edges.addLine({x, h});
    }
    cx.stroke(edges, tint.withOpacity(T::bandEdgeOpacity),
              StrokeStyle{.lineWidth = 1, .dash = {T::bandEdgeDash[0], T::bandEdgeDash[1]}});
  }
}

void drawLines(GraphicsContext& context, const Plate& plate, const LiveSlideFrame& frame) {
  const Theme::Colors& c = Theme::colors(context.environment());
  const double w = frame.plot.width, h = frame.plot.height;
  // The shift goes on a copy of the context; from here on x = 0 is the plot's left edge.
  GraphicsContext cx = context;
  cx.translateBy(frame.origin.x, frame.origin.y);
  // Bands come first, so the lines lie over them.
  drawBands(cx, plate, w, h);
  const StrokeStyle line{.lineWidth = T::lineWidth, .lineCap = LineCap::round, .lineJoin = LineJoin::round};
  if (plate.kind == Tile09PlateKind::clock) {
    Path full;
    // Each run starts with its own move, so the line isn't joined across the break between two
    // runs. Straight segments keep a change of full speed a plain step from sample to sample.
    for (const auto& run : ChartPath::runs(plate.points(plate.model.fullSpeedGHz, w, h))) {
      full.moveTo(run.front());
      for (std::size_t i = 1; i < run.size(); ++i) full.addLine(run[i]);
    }
    cx.stroke(full, c.tile09.fullSpeedLine, StrokeStyle{.lineWidth = 1, .dash = {T::thresholdDash[0], T::thresholdDash[1]}});
    cx.stroke(ChartPath::line(plate.points(plate.model.clockGHz, w, h)), c.clockLine, line);
    return;
  }
  // Only the curves near the part drawn: a kept picture draws a few columns at a time.
  const ChartCut points =
      ChartPath::around(plate.points(plate.model.tempF, w, h), cx.drawnBounds(), ChartPath::lineReach(T::lineWidth));
  // The gradient spans exactly the heights tempY uses, from the lowest temperature at h − 8 to the
  // highest at 8. Each colour therefore lies at the height of its own temperature; changing the
  // inset in one place only would shift them apart.
  const Point bottom{0, h - tempInsetY}, top{0, tempInsetY};
  const int last = int(plate.ramp.colors.size()) - 1;
  // The fill grows stronger with temperature: the lowest stop has opacity tempFillLow, the highest
  // has tempFillRise more, and the stops between rise evenly.
  cx.fill(ChartPath::area(points, h),
          Shading::linearGradient(rampGradient(plate.ramp, [last](int k) { return T::tempFillLow + T::tempFillRise * k / last; }),
                                  bottom, top));
  cx.stroke(ChartPath::line(points), Shading::linearGradient(rampGradient(plate.ramp, [](int) { return 1.0; }), bottom, top),
            line);
}

void drawBackground(GraphicsContext& cx, Size size) {
  Path plate;
  plate.addRoundedRect({{0, 0}, size}, Theme::Radius::chartPlate);
  cx.fill(plate, Theme::colors(cx.environment()).chartPlate);
  ChartGrid::drawTimeLines(fiveMinuteLabels.count(), cx, size);
}

// The dashed line at the temperature where the machine counts as hot; none without thresholds.
void drawHotLine(GraphicsContext& cx, Size size, std::optional<double> hotAt) {
  if (!hotAt) return;
  // tempY clamps, so a threshold above the scale is drawn at its top, 8 below the plate's edge.
  const double y = Tile09PlateScale::tempY(*hotAt, size.height);
  Path line;
  line.moveTo({0, y});
  line.addLine({size.width, y});
  cx.stroke(line, Theme::colors(cx.environment()).hot.withOpacity(T::hotLineOpacity),
            StrokeStyle{.lineWidth = 1, .dash = {T::thresholdDash[0], T::thresholdDash[1]}});
}

std::optional<LiveNowDotMark> nowMark(const Plate& plate, Size size, const Theme::Colors& c) {
  const Values& v = plate.values();
  const std::size_t n = v.size();
  // A moving dot needs a newest value and at least two slots, since the step is the distance
  // between neighbours.
  if (n < 2 || !v.back()) return std::nullopt;
  // Counts back from the newest slot: 1 is the one before it. The length check comes first because
  // the index is unsigned: with two slots, going back 2 would wrap round to a huge number.
  const auto heightAt = [&](std::size_t back) -> std::optional<double> {
    if (n <= back || !v[n - 1 - back]) return std::nullopt;
    return plate.y(*v[n - 1 - back], size.height);
  };
  LiveNowDotMark mark;
  mark.point = {size.width, plate.y(*v.back(), size.height)};
  mark.color = plate.dotColor(*v.back(), c);
  mark.radius = NowDot::radius;
  mark.previousY = heightAt(1);
  mark.beforeY = heightAt(2);
  mark.step = LiveSlideGeometry::stepAcross(size.width, int(n));
  return mark;
}

void drawStillDot(GraphicsContext& cx, const Plate& plate, const LiveSlideFrame& frame) {
  const Values& v = plate.values();
  if (v.size() < 2) return;
  // The last two slots go in together, so an empty newest slot is left to nowValue to settle;
  // nothing is drawn when it returns no value.
  const std::optional<double> value = LiveScroll::resting.nowValue(v[v.size() - 2], v.back());
  if (!value) return;
  // The frame's origin is added by hand because this context, unlike the one in drawLines, isn't
  // shifted.
  const Point at{frame.origin.x + frame.plot.width, frame.origin.y + plate.y(*value, frame.plot.height)};
  drawStillNowDot(cx, at, plate.dotColor(*value, Theme::colors(cx.environment())), NowDot::radius, std::nullopt);
}

// What the ramp's colours draw: a new ramp draws the plate whole.
std::uint64_t lookOf(const Tile09TempRamp& ramp) {
  // Multiplying before each addition makes the order of the colours count, not just their set.
  // Overflow simply wraps, as unsigned arithmetic does.
  std::uint64_t look = 0;
  for (const Color& color : ramp.colors)
    for (double component : {color.red, color.green, color.blue, color.opacity})
      look = look * 1'000'003 + std::hash<double>{}(component);
  return look;
}

// The temperature plate keeps its sliding pictures (its scale is fixed) unless a band is cut at
// the oldest sample: a band's hatch begins at its left end, which then moves with the plate. The
// clock plate's full speed line is dashed from the oldest sample on, so it is drawn whole.
std::optional<LiveSlideStrip> keptStrip(const Plate& plate) {
  const Tile09ThrottleModel& model = plate.model;
  // The strip carries temperatures and reasons as parallel series, so they must have one entry
  // each per sample.
  if (plate.kind != Tile09PlateKind::temp || model.reasons.size() != model.tempF.size()) return std::nullopt;
  if (std::ranges::any_of(model.spans, [](const Tile09Span& span) { return span.first == 0; })) return std::nullopt;
  // The bands as one more series: a slowed sample is its reason's number.
  std::vector<std::optional<double>> slowed;
  slowed.reserve(model.reasons.size());
  for (const std::optional<ClockSlowdown>& reason : model.reasons)
    slowed.push_back(reason ? std::optional(double(*reason)) : std::nullopt);
  // Three steps back: a run of verdicts becomes a band reaching half a step before its first sample.
  return LiveSlideStrip{{model.tempF, std::move(slowed)}, lookOf(plate.ramp), 3, T::lineWidth + 2};
}

View plateView(const Plate& plate, const LiveChartMachine& machine, const EnvironmentValues& env) {
  const DetailChartSize size = env.get<DetailChartSizeKey>();
  // Without live charts there is no slide time, even if the machine has one.
  const std::optional<Instant> slidesAt = env.get<ChartsLiveKey>() ? machine.liveAt : std::nullopt;
  const bool moves = liveLevelMoves(env, machine);
  const Theme::Colors& c = Theme::colors(env);
  const int n = int(plate.values().size());
  const std::optional<HeatThresholds>& thresholds = plate.model.thresholds;
  const std::optional<double> hotAt = thresholds ? std::optional(thresholds->hotAt) : std::nullopt;
  View content = GeometryReader([plate, slidesAt, moves, n, c, hotAt](const GeometryProxy& proxy) {
    // In a view 600 wide the plot is 592, and the newest sample sits on its right edge with 8 left
    // for the dot.
    const double w = std::max(0.0, proxy.size.width - dotOverhang), h = proxy.size.height;
    // Lines and still dot are both built here with the same time and sample count, so they slide
    // in step.
    const auto slide = [&](double overhang, LiveSlideContent draw, std::optional<LiveSlideStrip> strip = std::nullopt) {
      LiveSlide moving(slidesAt, n, 0, overhang, std::nullopt, false, std::move(draw));
      moving.strip = std::move(strip);
      return View(std::move(moving));
    };
    // The plate and the hot line are drawn from their size and what they name alone: each sample
    // builds the plate again, which would otherwise draw them and repaint their whole area.
    ViewList layers{Canvas(fiveMinuteLabels.count(), drawBackground).frame(FixedFrame{.width = w}),
                    slide(
                        0,
                        [plate](const LiveSlideFrame& f) {
                          return Canvas([plate, f](GraphicsContext& g, Size) { drawLines(g, plate, f); });
                        },
                        keptStrip(plate))
                        .frame(FixedFrame{w, h})
                        .clipped()};
    // The hot line is outside the slide, so it stays put while the samples move beneath it.
    if (plate.kind == Tile09PlateKind::temp)
      layers.push_back(Canvas(hotAt, [hotAt](GraphicsContext& g, Size s) { drawHotLine(g, s, hotAt); })
                           .frame(FixedFrame{.width = w}));
    // Exactly one of the two dots is used. The moving one travels along with the slide; the still
    // one is drawn inside a slide of its own, which is given the overhang so there is room for the
    // dot's right half.
    if (moves)
      layers.push_back(View(LiveNowDot{slidesAt, LiveNowDot::Travel::alongSlide,
                                       [plate, c](Size s) { return nowMark(plate, s, c); }})
                           .frame(FixedFrame{w, h}));
    else
      layers.push_back(slide(dotOverhang, [plate](const LiveSlideFrame& f) {
                         return Canvas([plate, f](GraphicsContext& g, Size) { drawStillDot(g, plate, f); });
                       }).frame(FixedFrame{w, h}));
    return ZStack(Alignment::topLeading(), std::move(layers));
  });
  // The hover gets the same sample count and overhang as the drawing, so the index it passes to
  // hoverReadout fits the slot drawn under the pointer.
  return content
      .overlay(View(ChartHover{ChartHoverAxis::live(n), dotOverhang,
                               [model = plate.model, kind = plate.kind](int i) { return model.hoverReadout(i, kind); }}))
      .frame(FixedFrame{.height = size.plotHeight(T::plateHeight)});
}

}  // namespace

// One colour for each fixed stop temperature, judged by this chip's thresholds. Without thresholds
// every stop gets the same neutral colour, and the line shows no heat.
Tile09TempRamp::Tile09TempRamp(const Tile09ThrottleModel& model, const Theme::Colors& theme) {
  for (int k = 0; k < T::tempGradientStops; ++k)
    colors.push_back(model.thresholds ? heatRamp(heatOfTemperature(T::tempGradientStopF(k), *model.thresholds))
                                      : theme.text2);
}

namespace Tile09PlateScale {

// Y runs downward, so a faster clock gives a smaller result. On a plate 100 high with a range of 2
// to 4, 3 GHz gives t = 0.5 and 90 − 80 × 0.5 = 50. An empty range puts every value at the bottom
// instead of dividing by zero.
double clockY(double ghz, std::pair<double, double> range, double height) {
  const auto [lo, hi] = range;
  const double t = lo >= hi ? 0 : std::clamp((ghz - lo) / (hi - lo), 0.0, 1.0);
  return (height - clockInsetY) - (height - 2 * clockInsetY) * t;
}

// The ends of the scale are constants, so a temperature keeps its height from sample to sample. On
// a plate 100 high they lie at 92 and 8, and anything beyond is held there.
double tempY(double fahrenheit, double height) {
  const double t = std::clamp((fahrenheit - T::tempGradientLowF) / (T::tempGradientHighF - T::tempGradientLowF), 0.0, 1.0);
  return (height - tempInsetY) - (height - 2 * tempInsetY) * t;
}

}  // namespace Tile09PlateScale

Tile09ThrottleChart::Tile09ThrottleChart(Tile09ThrottlePart part, const std::optional<MachineEntry>& entry,
                                         std::shared_ptr<const HistoryStore> history)
    : part(part),
      machine(LiveChartMachine::of(entry)),
      chip(entry ? std::optional(entry->info.chip) : std::nullopt),
      reading(entry, part),
      history(std::move(history)) {}

View Tile09ThrottleChart::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const DetailChartSize size = env.get<DetailChartSizeKey>();
  const Theme::Colors& c = Theme::colors(env);
  const bool cpu = part == Tile09ThrottlePart::cpu;
  // Without live charts or a history the empty series goes through the same steps, so the layout
  // below needs no separate case.
  const Tile09ThrottleSeries series = env.get<ChartsLiveKey>() && history
                                          ? Tile09ThrottleSeries(*history, part, chip)
                                          : Tile09ThrottleSeries::empty;
  const std::optional<HeatThresholds> thresholds =
      chip ? std::optional(cpu ? chip->cpuTempF : chip->gpuTempF) : std::nullopt;
  const Tile09ThrottleModel model(series, part, thresholds);
  // Made after the model, whose thresholds it reads, and handed to both plates, though only the
  // temperature plate draws with it.
  const Tile09TempRamp ramp(model, c);

  View header = View(ChartHeader{std::string(cpu ? "CPU" : "GPU") + " slowdowns", "flame.fill", "5 min", LabelMode::both})
                    .opacity(machine.shown ? 1 : 0);
  // The temperature header and the time labels end dotOverhang short of the right edge, where the
  // plot itself ends. The whole column is one accessibility element that speaks the model's
  // summary.
  View plates = VStack(HorizontalAlignment::leading, size.space(6),
                       {tile09ClockHeaderRow(model, size, c), plateView({model, Tile09PlateKind::clock, ramp}, machine, env),
                        tile09TempHeaderRow(model, size, c.hot)
                            .padding(EdgeInsets{size.space(14), 0, 0, dotOverhang}),
                        plateView({model, Tile09PlateKind::temp, ramp}, machine, env),
                        View(fiveMinuteLabels).padding(EdgeInsets{size.space(4), 0, 0, dotOverhang})})
                    .accessibilityElement(AccessibilityChildBehavior::ignore)
                    .accessibilityLabel(model.spokenSummary());
  // Combines the reading taken from the machine entry in the constructor with the model just built
  // from history. The column scales with the tile but keeps a smallest width.
  View readout = View(Tile09ThrottleReadoutView{Tile09ThrottleReadout(reading, part, model)})
                     .frame(FixedFrame{.width = std::max(T::smallestReadoutColumnWidth, size.space(T::readoutColumnWidth)),
                                       .alignment = Alignment::topLeading()});
  View body = VStack(HorizontalAlignment::leading, size.space(12),
                     {header, HStack(VerticalAlignment::top, size.space(40), {plates, readout})});
  const double pad = size.wellPadding();
  return inChartWell(body, EdgeInsets{pad, pad, size.room(24, 12), pad}, env.colorScheme);
}

}  // namespace vorbel
