/*
 * Lays today's temperatures over yesterday's at the same clock times and states the current value
 * and the difference beside them. The body reads today's minutes, yesterday's window and the
 * newest second into a model, whose constructor fixes the axis start and sorts the readings into
 * slots. Drawing, hover, speech and difference then work from those slots. When the machine is
 * live, a gliding dot takes the place of the one painted on the line. Canvases, grid, hover and
 * time labels keep the same strip free on the right; changing it in one place alone would pull
 * them out of line.
 */
#include "MonitorUI/HistoryTiles/Tile04GhostLine.h"

#include "MonitorUI/Charts/ChartChange.h"
#include "MonitorUI/Charts/ChartGrid.h"
#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/ChartHover.h"
#include "MonitorUI/Charts/ChartHoverAxis.h"
#include "MonitorUI/Charts/ChartTimeLabels.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Charts/LiveNowDot.h"
#include "MonitorUI/Charts/NowDot.h"
#include "MonitorUI/Charts/StillCanvas.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/HistoryTiles/HistoryTileParts.h"
#include "MonitorUI/HistoryTiles/UnreportedReading.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/StateMark.h"
#include "MonitorUI/Theme/StateStyle.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/CalendarMath.h"
#include "Platform/Base/DateText.h"
#include "Platform/Base/TextTransform.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatKind.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace vorbel {

namespace T = Theme::Tile04;
using Model = Tile04GhostLineModel;

namespace {

// The overhang is the strip to the right of the newest point. It equals the halo's radius, so the
// halo around a dot at the line's end still fits inside the canvas.
constexpr double nowOverhang = 10, nowHalo = 10, guideLabelInset = 4, guideLabelLift = 6;
constexpr int recentMinutes = 120;

// A minute's place on the wall clock: hour × 60 + minute.
int clockKey(WallTime t, std::string_view timeZone) {
  // The date is dropped, so 14:05 gives 845 on both days; that is how a minute of yesterday finds
  // its slot on today's axis.
  const CalendarComponents c = calendarComponents(t, timeZone);
  return c.hour * 60 + c.minute;
}

long long roundedDegrees(double fahrenheit, TemperatureUnit unit) {
  return std::llround(valueFromFahrenheit(unit, fahrenheit));
}

Gradient heatGradient(const HeatThresholds& thresholds, double opacity) {
  Gradient g;
  // Each stop takes the heat colour of its own temperature under the machine's thresholds. The
  // positions run from 0 to exactly 1, hence the division by one less than the count: five stops
  // would sit at 0, 0.25, 0.5, 0.75 and 1.
  for (int i = 0; i < T::gradientStops; ++i)
    g.stops.push_back({heatRamp(heatOfTemperature(T::gradientStopF(i), thresholds)).withOpacity(opacity),
                       double(i) / (T::gradientStops - 1)});
  return g;
}

Color nowColor(const std::optional<double>& latest, const HeatThresholds& thresholds, const Theme::Colors& c) {
  return latest ? heatRamp(heatOfTemperature(*latest, thresholds)) : c.off;
}

// The plot is three canvases, back to front: the guides and today's area, yesterday's dashed
// line, and today's line with the dots. Yesterday's line, whose dashes a repaint of a few
// columns would have to stroke whole, then stays as drawn until a minute lands.
enum class PlotLayer { behind, front };

struct PlotInputs {
  std::optional<Model> model;
  std::optional<HeatThresholds> thresholds;  // present exactly when there is an entry
  bool drawsStillDot = true;
  PlotLayer layer = PlotLayer::behind;
  bool operator==(const PlotInputs&) const = default;
};

void drawGuides(GraphicsContext& cx, const HeatThresholds& thresholds, double width, double height) {
  const Theme::Colors& c = Theme::colors(cx.environment());
  for (const Model::Guide& guide : Model::guides(thresholds, currentTemperatureUnit())) {
    const Color color =
        numberColor(heatOfTemperature(guide.temperatureF, thresholds), c.text1, cx.environment().colorScheme);
    // The guide goes through the same height function as the readings, so a line that touches it
    // has reached that threshold.
    const double y = Model::y(guide.temperatureF, height);
    Path line;
    line.moveTo({0, y});
    line.addLine({width, y});
    cx.stroke(line, color.withOpacity(T::guideOpacity), StrokeStyle{.lineWidth = 1, .dash = {T::guideDash[0], T::guideDash[1]}});
    // Anchored by its lower left corner 6 above the guide, so the text stands on the line and is
    // not crossed by it.
    cx.draw(Text(guide.label).font(Font::system(11, FontWeight::medium)).foregroundColor(color.withOpacity(T::guideLabelOpacity)),
            {guideLabelInset, y - guideLabelLift}, UnitPoint::bottomLeading());
  }
}

void drawPlot(GraphicsContext& cx, const PlotInputs& in, Size size) {
  const double H = size.height, w = std::max(size.width - nowOverhang, 0.0);
  const Theme::Colors& c = Theme::colors(cx.environment());
  // Guides come before the test for a model, so a machine with thresholds but no readings still
  // shows them. They belong to the back layer alone; drawn in both, their translucent strokes
  // would add up.
  if (in.layer == PlotLayer::behind && in.thresholds) drawGuides(cx, *in.thresholds, w, H);
  if (!in.model || !in.thresholds) return;
  const ChartPoints today = Model::points(in.model->today, w, H);
  const ChartCut todayNear = ChartPath::around(today, cx.drawnBounds(), ChartPath::lineReach(T::todayLineWidth));
  // These are the heights Model::y gives to axis positions 0 and 1. Spanning the gradient between
  // them, not over the whole canvas, ties its colours to the temperature axis.
  const Point bottom{0, H - T::axisInsetBottom}, top{0, T::axisInsetTop};
  // The back layer ends with the fill, which runs down to the canvas's bottom, below the axis's
  // lowest position. What follows belongs to the front layer and lies over yesterday's dashes.
  if (in.layer == PlotLayer::behind) {
    cx.fill(ChartPath::area(todayNear, H), Shading::linearGradient(heatGradient(*in.thresholds, T::todayFillOpacity), bottom, top));
    return;
  }
  cx.stroke(ChartPath::line(todayNear), Shading::linearGradient(heatGradient(*in.thresholds, 1), bottom, top),
            StrokeStyle{.lineWidth = T::todayLineWidth, .lineCap = LineCap::round, .lineJoin = LineJoin::round});
  const ChartPoints yesterday = Model::points(in.model->yesterday, w, H);
  // The ring marks yesterday's value in the slot where today has its newest reading. It is skipped
  // when that slot is empty, even if earlier minutes have values.
  if (!yesterday.empty() && yesterday.back()) {
    Path ring;
    const Point p = *yesterday.back();
    ring.addEllipse({{p.x - T::yesterdayDotRadius, p.y - T::yesterdayDotRadius},
                     {2 * T::yesterdayDotRadius, 2 * T::yesterdayDotRadius}});
    cx.stroke(ring, c.tile04.yesterdayDot, T::yesterdayDotStroke);
  }
  // Left out while LiveNowDot is laid over the plot, or a second dot would stand still beneath the
  // gliding one.
  if (in.drawsStillDot && !today.empty() && today.back())
    drawStillNowDot(cx, *today.back(), nowColor(in.model->latest(), *in.thresholds, c), NowDot::largeRadius, nowHalo);
}

// Yesterday's dashed line: drawn only with a model and thresholds, like the rest of the plot.
using YesterdayInputs = std::optional<std::vector<std::optional<double>>>;

// The values are this canvas's whole input, so a new reading of today leaves it equal to the one
// before. Without values it draws nothing but keeps its place between the two layers.
View yesterdayCanvas(YesterdayInputs values) {
  return Canvas(values, [values](GraphicsContext& cx, Size size) {
    if (!values) return;
    const double w = std::max(size.width - nowOverhang, 0.0);
    cx.stroke(ChartPath::line(Model::points(*values, w, size.height)), Theme::colors(cx.environment()).tile04.yesterday,
              StrokeStyle{.lineWidth = T::yesterdayLineWidth, .lineCap = LineCap::round,
                          .dash = {T::yesterdayDash[0], T::yesterdayDash[1]}});
  });
}

// Only the columns around the points that moved, while the guides stay: between minutes, the
// running minute's point and the now dot on it.
std::optional<Rect> plotChange(const PlotInputs& before, const PlotInputs& now, Size size) {
  // Thresholds recolour the whole plot and move the guides, and a missing model on either side
  // leaves no points to compare, so no part is named in these cases.
  if (before.thresholds != now.thresholds || before.drawsStillDot != now.drawsStillDot || !before.model || !now.model)
    return std::nullopt;
  const double H = size.height, w = std::max(size.width - nowOverhang, 0.0);
  // The halo is wider than the line, so the reach covers the larger of halo and dot plus the
  // line's width; a smaller one would leave remains of the old dot beside its new place.
  const double reach = std::max(nowHalo, NowDot::largeRadius) + T::todayLineWidth + 2;
  const auto change = [&](const std::vector<std::optional<double>>& was, const std::vector<std::optional<double>>& is) {
    return ChartChange::columns(Model::points(was, w, H), Model::points(is, w, H), w, H, reach);
  };
  // Yesterday's line has its own canvas, but its ring is drawn in the front layer, so a change in
  // yesterday's points has to be repainted here too.
  return ChartChange::together(change(before.model->today, now.model->today),
                               change(before.model->yesterday, now.model->yesterday));
}

// The sample repeats the dash pattern of the plotted line. Screen readers skip the legend because
// the chart's own label already names both days.
View legend(DetailChartSize size, const Theme::Colors& c) {
  View yesterdaySample = Canvas(c.tile04.legendYesterday, [color = c.tile04.legendYesterday](GraphicsContext& g, Size) {
                           Path p;
                           p.moveTo({0, 1});
                           p.addLine({20, 1});
                           g.stroke(p, color, StrokeStyle{.lineWidth = 2, .dash = {T::yesterdayDash[0], T::yesterdayDash[1]}});
                         }).frame(FixedFrame{20, 2});
  return HStack(VerticalAlignment::center, size.space(20),
                {HStack(VerticalAlignment::center, 8,
                        {Capsule(RoundedCornerStyle::continuous).fill(c.tile04.legendToday).frame(FixedFrame{20, 2.5}),
                         Text("Today")}),
                 HStack(VerticalAlignment::center, 8, {yesterdaySample, Text("Yesterday")})})
      .font(Font::system(size.text(13), FontWeight::medium))
      .foregroundStyle(c.text2)
      .accessibilityHidden();
}

}  // namespace

Model::Tile04GhostLineModel(const std::vector<MinuteSample>& todaySamples, const std::vector<MinuteSample>& yesterdaySamples,
                            const std::vector<TimedValue>& newest, std::string_view zone)
    : timeZone(zone) {
  // The axis begins at the first minute of today if there is one. With nothing but a newest
  // reading it begins 120 minutes before that reading's minute: 14:05:30 gives 12:05.
  if (!todaySamples.empty()) axisStart = todaySamples.front().start;
  else if (!newest.empty()) axisStart = startOfMinute(newest.back().time, timeZone) - std::chrono::minutes(recentMinutes);
  else axisStart = WallTime(std::chrono::milliseconds(std::numeric_limits<std::int64_t>::min() / 2));
  today.assign(slotCount, std::nullopt);
  for (const MinuteSample& s : todaySamples) {
    // Slots follow from the time and not from the sample's place in the list, so a skipped minute
    // stays an empty slot: on an axis from 12:05 a sample of 12:08 goes to slot 3 even if 12:07 is
    // absent. If two samples share a slot, the later one in the list wins.
    const long long slot = std::llround(std::chrono::duration<double>(s.start - axisStart).count() / 60);
    // The last slot is kept out of reach of the minute averages because the newest single reading
    // goes there; without such a reading it stays empty.
    if (slot >= 0 && slot < slotCount - 1) today[std::size_t(slot)] = s.stat ? std::optional(s.stat->mean) : std::nullopt;
  }
  if (!newest.empty()) today.back() = newest.back().value;
  // Without a reading of today there is no clock to line yesterday up with (and the far-past
  // stand-in start must never reach the calendar).
  const bool hasAxis = !todaySamples.empty() || !newest.empty();
  yesterday = hasAxis ? alignedYesterday(yesterdaySamples, axisStart, timeZone)
                      : std::vector<std::optional<double>>(slotCount, std::nullopt);
}

std::vector<std::optional<double>> Model::alignedYesterday(const std::vector<MinuteSample>& samples, WallTime axisStart,
                                                           std::string_view timeZone) {
  std::unordered_map<int, int> slotOf;
  // Matching by clock time and not by going back 24 hours keeps the days in line across a clock
  // change. When an hour repeats today, emplace keeps the first slot for each minute, and the
  // repeated slots stay empty. On an axis from 12:05, yesterday's 12:35 has key 755 and lands in
  // slot 30.
  for (int i = 0; i < slotCount; ++i) slotOf.emplace(clockKey(axisStart + std::chrono::minutes(i), timeZone), i);
  std::vector<std::optional<double>> slots(slotCount);
  for (const MinuteSample& s : samples) {
    const auto found = slotOf.find(clockKey(s.start, timeZone));
    // Minutes outside today's window are dropped. A filled slot keeps its first value, while a
    // sample without statistics leaves the slot open for a later one of the same clock minute.
    if (found == slotOf.end() || slots[std::size_t(found->second)]) continue;
    if (s.stat) slots[std::size_t(found->second)] = s.stat->mean;
  }
  return slots;
}

double Model::y(double temperatureF, double height) {
  const double h = height - T::axisInsetBottom;
  // At or below the low end the reading is held on the axis's lowest line, so a cold value does
  // not run out of the plot. Position 0.5 falls midway between the two insets.
  const double f = temperatureF <= T::axisLowF ? 0 : T::axisPosition(temperatureF);
  return h - (h - T::axisInsetTop) * f;
}

ChartPoints Model::points(const std::vector<std::optional<double>>& slots, double width, double height) {
  ChartPoints out;
  const std::size_t n = slots.size();
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // An empty slot still yields an entry, so a point's index remains its slot and a gap stays a
    // gap.
    if (!slots[i]) {
      out.emplace_back();
      continue;
    }
    // The last value lands on the right edge: a width of 200 and five slots give 0, 50, 100, 150
    // and 200. A single value goes straight there, which also avoids a division by zero.
    const double x = n == 1 ? width : width / double(n - 1) * double(i);
    out.push_back(Point{x, y(*slots[i], height)});
  }
  return out;
}

std::vector<Model::Guide> Model::guides(const HeatThresholds& thresholds, TemperatureUnit unit) {
  // The temperature stays in Fahrenheit for placing the line; the unit affects the label alone.
  return {{thresholds.warmAt, "Warm " + StatFormat::temperature(thresholds.warmAt, unit)},
          {thresholds.hotAt, "Hot " + StatFormat::temperature(thresholds.hotAt, unit)}};
}

Model::Delta Model::delta(std::optional<double> nowF, TemperatureUnit unit) const {
  // No value in the whole window is told apart from an empty last slot below: the first is
  // reported to the user in words, the second adds nothing.
  if (std::none_of(yesterday.begin(), yesterday.end(), [](const auto& v) { return v.has_value(); }))
    return {Delta::Kind::noYesterdayData};
  if (!nowF || yesterday.empty() || !yesterday.back()) return {Delta::Kind::nothing};
  // Each side is rounded in the chosen unit before subtracting, so the result is the difference of
  // two whole degrees. In Fahrenheit 150.4 and 149.6 both round to 150 and give 0, where rounding
  // the raw difference of 0.8 would give 1.
  return {Delta::Kind::change, int(roundedDegrees(*nowF, unit) - roundedDegrees(*yesterday.back(), unit))};
}

std::optional<ChartHoverReadout> Model::readout(int index, TemperatureUnit unit) const {
  if (index < 0 || index >= slotCount) return std::nullopt;
  std::vector<ChartHoverReadout::Value> values;
  // Values pass the sanity check one by one, so a rejected reading of one day does not hide the
  // other. A slot with neither gives no readout.
  if (const auto t = StatFormat::sane(today[std::size_t(index)])) values.push_back({"Today", StatFormat::temperature(t, unit)});
  if (const auto y = StatFormat::sane(yesterday[std::size_t(index)]))
    values.push_back({"Yesterday", StatFormat::temperature(y, unit)});
  if (values.empty()) return std::nullopt;
  return ChartHoverReadout(ChartHoverReadout::Moment::minute(axisStart + std::chrono::minutes(index)), std::move(values));
}

std::vector<std::string> Model::timeLabels(std::string_view locale, std::string_view calendar) const {
  std::vector<std::string> labels;
  const std::string id = localeWithCalendar(locale, calendar);
  // An axis from 12:05 is labelled 12:05, 12:35, 13:05 and 13:35; the fifth label, "Now",
  // completes the set that goes with the five time lines in body.
  for (int k = 0; k < 4; ++k)
    labels.push_back(formatDate(axisStart + std::chrono::minutes(30 * k), DateFormatStyle::none, DateFormatStyle::short_, id, timeZone));
  labels.push_back("Now");
  return labels;
}

std::string Model::spokenValue(const std::optional<HeatThresholds>& thresholds, bool hasEntry, TemperatureUnit unit) const {
  const std::optional<double> l = latest();
  std::string text;
  if (l) {
    text = StatFormat::temperature(l, unit) + " now";
    if (hasEntry && thresholds) text += Tile04GhostLine::levelSuffix(heatLevelAtPosition(heatOfTemperature(*l, *thresholds)));
  } else {
    text = "No reading now";
  }
  // A difference of kind nothing adds no words, so the sentence then ends with the reading or its
  // absence.
  const Delta d = delta(l, unit);
  if (d.kind == Delta::Kind::noYesterdayData) text += ", no data from yesterday yet";
  if (d.kind == Delta::Kind::change) text += ", " + Tile04GhostLine::deltaText(d.degrees, unit) + " vs yesterday";
  return text;
}

std::optional<LiveNowDotMark> Model::nowMark(double width, double height, Color color) const {
  // Takes the full canvas width and removes the overhang itself, as drawPlot does: a width of 410
  // puts the dot at 400, on the end of the line.
  const ChartPoints p = points(today, std::max(width - nowOverhang, 0.0), height);
  if (p.empty() || !p.back()) return std::nullopt;
  LiveNowDotMark mark;
  mark.point = *p.back();
  mark.color = color;
  mark.radius = NowDot::largeRadius;
  mark.haloRadius = nowHalo;
  return mark;
}

Tile04GhostLine::Tile04GhostLine(const std::optional<MachineEntry>& entry, std::shared_ptr<const HistoryStore> history)
    : machine(LiveChartMachine::of(entry)),
      thresholds(entry ? std::optional(entry->info.chip.cpuTempF) : std::nullopt),
      temperatureUnreported(isUnreported(UnreportedReading::cpuTemperature, entry)),
      history(std::move(history)) {
  // An entry that is not live, or has no snapshot, leaves before readsLive is set, and
  // currentTemperature then gives nothing.
  if (!entry || entry->status != MachineStatus::live || !entry->snapshot) return;
  readsLive = true;
  const auto& temperatures = entry->snapshot->temperatures;
  snapshotDieF = temperatures ? StatFormat::sane(temperatures->cpuDieF) : std::nullopt;
}

std::optional<double> Tile04GhostLine::currentTemperature(std::optional<double> latest) const {
  // Tested before the history's value, so a machine that is no longer live shows no current
  // temperature although its past readings remain in the chart. While it is live, the snapshot
  // fills in when the history has no newest value.
  if (!readsLive) return std::nullopt;
  return latest ? latest : snapshotDieF;
}

std::string Tile04GhostLine::deltaText(int degrees, TemperatureUnit unit) {
  // The sign is written by hand as a true minus, U+2212, so the number itself goes in without one;
  // zero takes the plus.
  return std::string(degrees < 0 ? "\u2212" : "+") + std::to_string(std::abs(degrees)) + std::string(symbol(unit));
}

std::string Tile04GhostLine::levelSuffix(HeatLevel level) {
  if (level == HeatLevel::calm) return "";
  return ", " + lowercasedText(StateStyle::of(level, ColorScheme::dark).word.value_or(""));
}

View Tile04GhostLine::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const DetailChartSize size = env.get<DetailChartSizeKey>();
  const Theme::Colors& c = Theme::colors(env);
  const TemperatureUnit unit = currentTemperatureUnit();
  std::optional<Model> model;
  if (env.get<ChartsLiveKey>() && history) {
    const SeriesKey key(SeriesKey::Case::cpuDieF);
    // The last 120 minutes, the same window a day earlier and one second for the newest reading.
    // The time zone goes along because the slots are matched by wall clock.
    model.emplace(history->lastMinutes(recentMinutes, key), history->sameWindowYesterday(recentMinutes, key),
                  history->lastSeconds(1, key), env.timeZone);
  }
  // Decides between the two dots: the canvases get its negation and the overlay below its value,
  // so at most one of them shows.
  const bool moves = liveLevelMoves(env, machine) && model && machine.shown;
  const double plotHeight = size.plotHeight(T::chartHeight);
  const Color dotColor = nowColor(model ? model->latest() : std::nullopt, thresholds.value_or(HeatThresholds{}), c);

  // Both layers get the same inputs apart from the layer itself, so they cannot show different
  // readings.
  const auto plotCanvas = [&](PlotLayer layer) {
    const PlotInputs in{model, thresholds, !moves, layer};
    return Canvas(in, [in](GraphicsContext& g, Size s) { drawPlot(g, in, s); }, CanvasChange<PlotInputs>(plotChange));
  };
  ViewList plotLayers{plotCanvas(PlotLayer::behind),
                      yesterdayCanvas(model && thresholds ? YesterdayInputs(model->yesterday) : std::nullopt),
                      plotCanvas(PlotLayer::front)};
  if (moves)
    plotLayers.push_back(LiveNowDot{machine.liveAt, LiveNowDot::Travel::glide,
                                    [m = *model, dotColor](Size s) { return m.nowMark(s.width, s.height, dotColor); }});
  View canvas = ZStack(std::move(plotLayers))
                    .accessibilityElement(AccessibilityChildBehavior::ignore)
                    .accessibilityLabel("CPU temp, last 2 hours, today and yesterday")
                    .accessibilityValue(model ? model->spokenValue(thresholds, machine.shown, unit) : "No data");
  // The hover gets the slot count and the overhang of the drawing, so the index it reports is the
  // slot under the pointer. The time lines are narrowed by the same strip.
  View plot = ZStack({canvas, View(ChartHover{ChartHoverAxis::even(Model::slotCount), nowOverhang,
                                              [model, unit](int i) { return model ? model->readout(i, unit) : std::nullopt; }})})
                  .background(View(StillCanvas<int>{5, [](GraphicsContext& g, Size s) {
                    ChartGrid::drawTimeLines(5, g, {std::max(s.width - nowOverhang, 0.0), s.height});
                  }}))
                  .frame(FixedFrame{.height = plotHeight});
  // A machine without the sensor never gets a line, nor data from yesterday to wait for.
  const bool unreported = temperatureUnreported;
  // The note takes the place of the whole plot, hover included, at the same height, so the labels
  // and the right column do not move.
  if (unreported) plot = unreportedNote(UnreportedReading::cpuTemperature, plotHeight, env);
  const ChartTimeLabels labels = model ? ChartTimeLabels(model->timeLabels(env.locale, env.calendar))
                                       : ChartTimeLabels(120, ChartTimeLabelStyle::every(30));
  // The padding ends the labels where the plot ends, with "Now" under the newest point and not
  // under the overhang.
  View plotColumn = VStack(HorizontalAlignment::leading, size.space(8), {plot, View(labels).padding(Edge::trailing, nowOverhang)});

  // The right column: the current temperature and how it compares with yesterday.
  const std::optional<double> current = currentTemperature(model ? model->latest() : std::nullopt);
  std::optional<HeatLevel> level;
  Color columnColor = c.off;
  // Without a reading or thresholds the level stays empty and the number keeps the off colour.
  // Otherwise both come from one heat value, so the glyph and the colour agree.
  if (current && thresholds) {
    const double heat = heatOfTemperature(*current, *thresholds);
    level = heatLevelAtPosition(heat);
    columnColor = numberColor(heat, c.calm, env.colorScheme);
  }
  ViewList rightRows{HStack(VerticalAlignment::center, size.space(6),
                            {View(StateGlyph{level, std::nullopt, size.text(T::stateGlyph), c.text2}),
                             ValueText(StatFormat::temperatureText(current, unit), size.number(Theme::Size::bigChartNumber),
                                       size.text(T::unit), FontWeight::semibold, FontWeight::semibold, columnColor,
                                       std::nullopt, 2)})};
  if (model && !unreported) {
    // Compares the temperature shown above it, which may come from the snapshot, so the difference
    // belongs to the number the reader sees.
    const Model::Delta d = model->delta(current, unit);
    const Font deltaFont = Font::system(size.text(14), FontWeight::medium);
    if (d.kind == Model::Delta::Kind::noYesterdayData)
      rightRows.push_back(Text("No data from yesterday yet").font(deltaFont).foregroundStyle(c.tile04.delta));
    else if (d.kind == Model::Delta::Kind::change)
      rightRows.push_back(HStack(VerticalAlignment::firstTextBaseline, 4,
                                 {SymbolSource::image(d.degrees < 0 ? "arrow.down" : "arrow.up")
                                      .font(Font::system(size.text(14), FontWeight::bold)),
                                  Text(deltaText(d.degrees, unit) + " vs yesterday").font(deltaFont)})
                              .foregroundStyle(c.tile04.delta));
  }
  // The fixed height and top alignment keep the number in place whether or not a comparison row
  // follows.
  View rightColumn = VStack(HorizontalAlignment::leading, size.space(8), std::move(rightRows))
                         .frame(FixedFrame{.width = std::max(T::smallestRightColumnWidth, size.space(T::rightColumnWidth)),
                                           .height = plotHeight,
                                           .alignment = Alignment::topLeading()});

  // The title turns transparent without a machine and keeps its space, so the legend beside it
  // does not shift.
  View header = HStack(VerticalAlignment::center, size.space(20),
                       {View(ChartHeader{label(StatKind::cpuTemp), symbolName(StatKind::cpuTemp), std::nullopt, LabelMode::both})
                            .opacity(machine.shown ? 1 : 0),
                        legend(size, c)});
  // The unlimited width lets the well fill the row it is given, with its content held at the
  // leading edge.
  View content = VStack(HorizontalAlignment::leading, size.space(12),
                        {header, HStack(VerticalAlignment::top, size.space(32), {plotColumn, rightColumn})})
                     .frame(FlexibleFrame{.maxWidth = std::numeric_limits<double>::infinity(),
                                          .alignment = Alignment::leading()});
  return inChartWell(content, size.wellPadding(), env.colorScheme);
}

}  // namespace vorbel
