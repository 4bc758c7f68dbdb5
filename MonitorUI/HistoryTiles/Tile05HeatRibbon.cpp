/*
 * Turns a day of CPU temperatures into a row of cells and draws them with time ticks, a hover
 * readout and a colour key. When the charts are live, each call of body reads the history again,
 * and Model::build reduces minutes and seconds to cell temperatures, tick positions and the
 * elapsed share of the newest cell. The drawing, the hover, the spoken value and the tick row all
 * take that one model, so they agree on where a cell lies and how hot it was. Without a model the
 * layout stays, with an empty ribbon and "No data" as its spoken value.
 */
#include "MonitorUI/HistoryTiles/Tile05HeatRibbon.h"

#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/ChartHover.h"
#include "MonitorUI/Charts/ChartHoverAxis.h"
#include "MonitorUI/HistoryTiles/HistoryTileParts.h"
#include "MonitorUI/HistoryTiles/UnreportedReading.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/CalendarMath.h"
#include "Platform/Base/TextTransform.h"
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatKind.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorbel {

namespace T = Theme::Tile05;
using Model = Tile05HeatRibbonModel;

namespace {

// Signed: negative when `to` is the earlier time, which build relies on to reject samples from
// before the ribbon.
double secondsBetween(WallTime from, WallTime to) { return std::chrono::duration<double>(to - from).count(); }

// The heat ramp sampled at eleven even stops, 0, 0.1 and so on to 1, built on the first call and
// kept for later ones.
const Gradient& keyGradient() {
  static const Gradient gradient = [] {
    Gradient g;
    for (int i = 0; i <= 10; ++i) g.stops.push_back({heatRamp(i / 10.0), i / 10.0});
    return g;
  }();
  return gradient;
}

void drawCells(GraphicsContext& cx, const std::optional<Model>& model, Size size) {
  if (!model) return;
  // A canvas 720 wide gives a pitch of 5. The gap comes out of each cell's own pitch, and a very
  // narrow canvas ends at width 0, not below it.
  const double pitch = size.width / Model::cellCount, drawn = std::max(0.0, pitch - T::cellGap);
  const auto cells = model->cells();
  for (int i = 0; i < int(cells.size()); ++i) {
    const auto& cell = cells[std::size_t(i)];
    // A missing cell leaves a hole: the others keep their places because x comes from the index.
    if (!cell) continue;
    // Cell heights are given on the design ribbon, so they scale with the canvas: 22 of 44 becomes
    // 44 on a canvas 88 high. The cell is then centred vertically.
    const double height = size.height * cell->height / T::ribbonHeight;
    // The newest cell grows from its left edge as its ten minutes pass: half elapsed is half as
    // wide. It starts at 1 wide, or at the full cell width where that is less, so a fresh reading
    // shows at once.
    const double width = i == Model::cellCount - 1 ? std::max(drawn * model->newestElapsed, std::min(drawn, 1.0)) : drawn;
    Path path;
    path.addRoundedRect({{pitch * i, (size.height - height) / 2}, {width, height}}, T::cellRadius);
    cx.fill(path, heatRamp(cell->heat));
  }
}

// Each mark sits in a frame of no width, so its line and label are centred on the tick's position
// instead of starting there: fraction 0.25 on a row 720 wide is centred at 180. The label is also
// the mark's id, which works because ticksFrom gives each label at most once.
View ticksRow(const std::vector<Model::Tick>& ticks, const Theme::Colors& c) {
  return GeometryReader([ticks, c](const GeometryProxy& proxy) {
    ViewList marks;
    for (const Model::Tick& tick : ticks)
      marks.push_back(VStack(HorizontalAlignment::center, 3,
                             {View(c.tile05.tick).frame(FixedFrame{1, 6}),
                              Text(tick.label).font(Font::system(12, FontWeight::medium)).foregroundStyle(c.text3).lineLimit(1)})
                          .fixedSize()
                          .frame(FixedFrame{.width = 0, .alignment = Alignment::top()})
                          .offset(proxy.size.width * tick.fraction, 0)
                          .id(tick.label));
    return ZStack(Alignment::topLeading(), std::move(marks))
        .frame(FixedFrame{.width = proxy.size.width, .height = proxy.size.height, .alignment = Alignment::topLeading()});
  });
}

}  // namespace

// Both lists must run oldest first, since the end of the ribbon is read from their last element. A
// live second wins; without one the ribbon ends where the last finished minute ends.
std::optional<Model> Model::build(const std::vector<MinuteSample>& minuteSamples, const std::vector<TimedValue>& secondSamples,
                                  std::string_view timeZone, HeatThresholds limits) {
  std::optional<WallTime> end;
  if (!secondSamples.empty()) end = secondSamples.back().time;
  else if (!minuteSamples.empty()) end = minuteSamples.back().start + std::chrono::minutes(1);
  if (!end) return std::nullopt;
  // The newest cell starts on the local ten-minute mark at or before the end.
  const WallTime minuteStart = startOfMinute(*end, timeZone);
  // An end of 14:37 has 7 minutes past the mark, so the newest cell starts at 14:30. The local
  // minute is used, so cells also meet the clock in zones whose offset is not a whole number of
  // ten minutes.
  const WallTime newestStart = minuteStart - std::chrono::minutes(calendarComponents(*end, timeZone).minute % 10);
  Model model;
  // The first cell lies 143 cells, or 23 hours 50 minutes, before the newest. With the newest at
  // 14:30 that is 14:40 the day before, unless the clocks changed between.
  model.start = newestStart - std::chrono::seconds(cellSeconds * (cellCount - 1));
  model.temperatures.assign(cellCount, std::nullopt);
  // Keeps the highest value offered to a cell, so the order in which minutes arrive doesn't
  // matter.
  const auto raise = [&](int k, double value) {
    auto& cell = model.temperatures[std::size_t(k)];
    if (!cell || value >= *cell) cell = value;
  };
  for (const MinuteSample& m : minuteSamples) {
    if (!m.stat) continue;
    // Floor, not a plain cast: a minute 60 seconds before the start gives −0.1, which a cast would
    // turn into cell 0. Floor makes it −1, and the range check drops it.
    const int k = int(std::floor(secondsBetween(model.start, m.start) / cellSeconds));
    if (k >= 0 && k < cellCount) raise(k, m.stat->mean);
  }
  // The open minute: the mean of its seconds with a value.
  const WallTime openMinute = WallTime(std::chrono::floor<std::chrono::minutes>(end->time_since_epoch()));
  // Averaged like the finished minutes, so one brief peak can't outrank their means. Seconds
  // without a value count neither in the sum nor in the divisor.
  double sum = 0;
  int count = 0;
  for (const TimedValue& s : secondSamples)
    if (s.time >= openMinute && s.value) {
      sum += *s.value;
      ++count;
    }
  // The open minute contains the end, so it belongs to the newest cell. With no valued second the
  // cell is left alone, which also avoids dividing by zero.
  if (count > 0) raise(cellCount - 1, sum / count);
  // An end of 14:37:00 gives 420 / 600 = 0.7. When the end comes from a finished minute of 14:39,
  // it is 14:40: a new cell opens with nothing elapsed and no value yet.
  model.newestElapsed = std::clamp(secondsBetween(newestStart, *end) / cellSeconds, 0.0, 1.0);
  model.ticks = ticksFrom(model.start, timeZone);
  model.limits = limits;
  return model;
}

std::vector<Model::Tick> Model::ticksFrom(WallTime start, std::string_view timeZone) {
  struct Mark {
    int hour;
    const char* label;
  };
  std::vector<Tick> ticks;
  // One second back, so a mark exactly at the start is still found, at fraction 0.
  const WallTime after = start - std::chrono::seconds(1);
  for (const Mark& mark : {Mark{18, "6 PM"}, Mark{6, "6 AM"}, Mark{12, "Noon"}}) {
    // The first whole hour after `after` that reads as the mark's hour on the local clock.
    for (WallTime t = startOfHour(after, timeZone); t <= start + std::chrono::hours(26); t += std::chrono::hours(1)) {
      // The search begins at the whole hour at or before `after`, so that first step is skipped.
      // Reading the hour from the calendar at each step keeps the marks right across a clock
      // change.
      if (t <= after || calendarComponents(t, timeZone).hour != mark.hour) continue;
      // 86,400 seconds is the ribbon's length, 144 cells of 600. From a start at 14:40, 6 PM is
      // 12,000 seconds on, about 0.139.
      const double fraction = secondsBetween(start, t) / 86'400;
      // On a day of 25 hours the next mark can lie beyond the ribbon's end; it is then left out.
      if (fraction <= 1) ticks.push_back({mark.label, fraction});
      break;
    }
  }
  // The marks are searched in a fixed order, but which comes first depends on the start: from
  // 02:00 it is 6 AM, noon, 6 PM.
  std::stable_sort(ticks.begin(), ticks.end(), [](const Tick& a, const Tick& b) { return a.fraction < b.fraction; });
  return ticks;
}

std::vector<std::optional<Model::Cell>> Model::cells() const {
  std::vector<std::optional<Cell>> out;
  out.reserve(temperatures.size());
  for (const auto& t : temperatures) {
    // Missing temperatures keep their slot, so an index means the same cell here, in the drawing
    // and in readout.
    if (!t) {
      out.emplace_back();
      continue;
    }
    const double heat = heatOfTemperature(*t, limits);
    out.push_back(Cell{heat, T::cellHeight(heat)});
  }
  return out;
}

std::optional<double> Model::hottest() const {
  std::optional<double> best;
  for (const auto& t : temperatures)
    if (t && (!best || *t > *best)) best = t;
  return best;
}

std::optional<ChartHoverReadout> Model::readout(int index) const {
  if (index < 0 || index >= int(temperatures.size())) return std::nullopt;
  const std::optional<double> t = StatFormat::sane(temperatures[std::size_t(index)]);
  if (!t) return std::nullopt;
  // The moment covers the whole cell, even the newest one while it is still filling: index 10
  // begins 6,000 seconds after the start.
  return ChartHoverReadout(ChartHoverReadout::Moment::span(start + std::chrono::seconds(cellSeconds * index), cellSeconds),
                           {{"Hottest", StatFormat::temperature(t, currentTemperatureUnit())}});
}

Tile05HeatRibbon::Tile05HeatRibbon(const std::optional<MachineEntry>& entry, std::shared_ptr<const HistoryStore> history)
    : machine(LiveChartMachine::of(entry)),
      thresholds(entry ? std::optional(entry->info.chip.cpuTempF) : std::nullopt),
      temperatureUnreported(isUnreported(UnreportedReading::cpuTemperature, entry)),
      history(std::move(history)) {}

View Tile05HeatRibbon::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const DetailChartSize size = env.get<DetailChartSizeKey>();
  const Theme::Colors& c = Theme::colors(env);
  const TemperatureUnit unit = currentTemperatureUnit();
  std::optional<Model> model;
  // Thresholds are needed as well as history, because a cell's colour and height are measured
  // against them.
  if (env.get<ChartsLiveKey>() && history && thresholds) {
    const SeriesKey key(SeriesKey::Case::cpuDieF);
    // 1,440 minutes fill 144 cells of ten, and 61 seconds are enough to cover the open minute.
    model = Model::build(history->lastMinutes(1440, key), history->lastSeconds(61, key), env.timeZone,
                         *thresholds);
  }
  const std::optional<double> hottest = model ? model->hottest() : std::nullopt;

  View header = View(ChartHeader{label(StatKind::cpuTemp), symbolName(StatKind::cpuTemp), "24 h", LabelMode::both})
                    .opacity(machine.shown ? 1 : 0);
  const double ribbonHeight = std::max(T::smallestRibbonHeight, size.plotHeight(T::ribbonHeight));
  // The hover gets the same cell count as the drawing, so its index selects the cell under the
  // pointer. For accessibility the ribbon is one element that speaks the hottest value.
  View ribbon = ZStack({Canvas(model, [model](GraphicsContext& g, Size s) { drawCells(g, model, s); }),
                        View(ChartHover{ChartHoverAxis::cells(Model::cellCount), 0,
                                        [model](int i) { return model ? model->readout(i) : std::nullopt; }})})
                    .frame(FixedFrame{.height = ribbonHeight})
                    .accessibilityElement(AccessibilityChildBehavior::ignore)
                    .accessibilityLabel("CPU temp, last 24 hours")
                    .accessibilityValue(hottest ? "Hottest " + StatFormat::temperature(hottest, unit) : "No data");
  // A machine without the sensor gets the note in the ribbon's place, and no key to colours
  // that never show.
  const bool unreported = temperatureUnreported;
  if (unreported) ribbon = unreportedNote(UnreportedReading::cpuTemperature, ribbonHeight, env);
  // The tick row is present even without a model, at its usual height, so the tile doesn't change
  // size when the first samples arrive.
  ViewList rows{header, ribbon,
                ticksRow(model ? model->ticks : std::vector<Model::Tick>{}, c)
                    .frame(FixedFrame{.height = std::max(18.0, size.space(22))})
                    .accessibilityHidden()};
  if (model && !unreported) {
    const std::string hot = "Hot " + StatFormat::temperature(model->limits.hotAt, unit);
    rows.push_back(HStack(VerticalAlignment::center, 6,
                          {Text("Cool"),
                           Capsule()
                               .fill(LinearGradient{keyGradient(), UnitPoint::leading(), UnitPoint::trailing()})
                               .frame(FixedFrame{T::keyBarWidth, T::keyBarHeight}),
                           Text(hot)})
                       .font(Font::system(size.text(12), FontWeight::medium))
                       .foregroundStyle(c.text3)
                       .lineLimit(1)
                       .accessibilityElement(AccessibilityChildBehavior::ignore)
                       .accessibilityLabel("Colors run from cool to " + lowercasedText(hot)));
  }
  const double padX = size.wellPadding(), padY = size.room(24, 12);
  return inChartWell(VStack(HorizontalAlignment::leading, size.space(12), std::move(rows))
                         .frame(FlexibleFrame{.maxWidth = std::numeric_limits<double>::infinity(),
                                              .alignment = Alignment::leading()}),
                     EdgeInsets{padY, padX, padY, padX}, env.colorScheme);
}

}  // namespace vorbel
