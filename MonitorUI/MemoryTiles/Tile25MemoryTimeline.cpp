/*
 * Draws the last hour of used memory with the level of memory pressure as its colour. The tile's
 * body reads the history into a model and hands it, with a trimmed copy of the machine, to a well
 * that compares by content. The well's body stacks background, series, label, dot and hover, and
 * sets the readout beside them. The model's three lists run in parallel: index i is the same
 * minute in each, and the last index is the current minute. Series and dot both take their points
 * from the model's layout, so they agree.
 */
#include "MonitorUI/MemoryTiles/Tile25MemoryTimeline.h"

#include "MonitorUI/Charts/ChartGrid.h"
#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/ChartHover.h"
#include "MonitorUI/Charts/ChartTimeLabels.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Charts/LiveNowDot.h"
#include "MonitorUI/Charts/StillCanvas.h"
#include "MonitorUI/HistoryTiles/HistoryTileParts.h"
#include "MonitorUI/MemoryTiles/Tile21Readout.h"
#include "MonitorUI/MemoryTiles/Tile21Reading.h"
#include "MonitorUI/MemoryTiles/Tile21SeriesCanvas.h"
#include "MonitorUI/MemoryTiles/TileWell.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {

constexpr double kGiB = 1073741824.0;
constexpr int kMinutes = 60;
const auto kLabelStyle = ChartTimeLabelStyle::every(10);

// Tested in bytes, before the division to GiB: NaN, infinities and magnitudes above 1e12 (about
// 931 GiB) count as no value. Negative values pass and are held at the bottom of the scale by the
// layout.
bool usable(double v) { return std::isfinite(v) && std::abs(v) <= 1e12; }

// The last n entries, so that two lists of unequal length line up at their newest ends: of 60 and
// 58 minutes, the first two of the longer are left out. n must not exceed the list's size, or the
// subtraction wraps. The span borrows the vector.
template <class T>
std::span<const T> newest(const std::vector<T>& list, std::size_t n) {
  return {list.data() + (list.size() - n), n};
}

WallTime minuteStart(WallTime t) {
  const auto ms = t.time_since_epoch().count();
  // Integer division rounds toward zero, so times before the epoch are shifted first to round
  // down: -1 ms gives -60000, as 61500 ms gives 60000.
  const auto minute = (ms >= 0 ? ms / 60000 : (ms - 59999) / 60000) * 60000;
  return WallTime(std::chrono::milliseconds(minute));
}

}  // namespace

// Used memory and pressure are paired by position from the newest end, not by time, so both lists
// have to end at the same minute. Each step appends to all three vectors, which keeps their
// lengths equal.
Tile25TimelineModel Tile25TimelineModel::make(const std::vector<MinuteSample>& usedMinutes,
                                              const std::vector<MinuteSample>& levelMinutes,
                                              const std::vector<TimedValue>& usedSeconds,
                                              const std::vector<TimedValue>& levelSeconds,
                                              std::optional<std::uint64_t> totalBytes, bool live, ColorScheme scheme) {
  Tile25TimelineModel m;
  const std::size_t n = std::min(usedMinutes.size(), levelMinutes.size());
  const auto used = newest(usedMinutes, n);
  const auto levels = newest(levelMinutes, n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& stat = used[i].stat;
    // A minute without a usable mean is kept as an empty value: leaving it out would shift each
    // older minute along the time axis.
    m.values.push_back(stat && usable(stat->mean) ? std::optional(stat->mean / kGiB) : std::nullopt);
    const auto& level = levels[i].stat;
    // The maximum, not the mean: one brief spell of high pressure colours its whole minute.
    m.styles.push_back(Tile21Reading::historyStyle(level ? std::optional(level->max) : std::nullopt, scheme));
    m.starts.push_back(used[i].start);
  }

  // The current minute: the newest second of it with a usable value.
  const std::size_t s = std::min(usedSeconds.size(), levelSeconds.size());
  const auto usedNow = newest(usedSeconds, s);
  const auto levelNow = newest(levelSeconds, s);
  std::optional<WallTime> current;
  // The newest second fixes the current minute even when it carries no value itself.
  if (!usedSeconds.empty()) current = minuteStart(usedSeconds.back().time);
  std::optional<double> nowValue;
  StateStyle nowStyle = StateStyle::noReading(scheme);
  // Walks from the newest pair back. The test comes before the decrement, so the body sees s - 1
  // down to 0, and nothing at all when the machine is not live.
  for (std::size_t i = s; live && current && i-- > 0;) {
    const TimedValue& v = usedNow[i];
    // Seconds before the current minute are passed over, so an old value never stands in for now.
    // With the newest second at 12:05:02 and empty, 12:05:01 may serve but 12:04:59 may not.
    if (v.time < *current || !v.value || !usable(*v.value)) continue;
    nowValue = *v.value / kGiB;
    nowStyle = Tile21Reading::historyStyle(levelNow[i].value, scheme);
    break;
  }
  std::optional<WallTime> nowStart = current;
  // Without seconds, the current minute is taken to follow the last minute sample. With neither,
  // the start stays empty and the hover shows nothing there.
  if (!nowStart && !usedMinutes.empty()) nowStart = usedMinutes.back().start + std::chrono::seconds(60);
  // Pushed even when there is no current value. Otherwise the last finished minute would land in
  // the last place, which the layout and the dot read as now.
  m.values.push_back(nowValue);
  m.styles.push_back(nowStyle);
  m.starts.push_back(nowStart);

  if (totalBytes) {
    const double top = double(*totalBytes) / kGiB;
    // A total of zero leaves the top empty. The layout divides by it and returns an empty plot
    // when it is missing.
    if (top > 0 && std::isfinite(top)) m.topGiB = top;
  }
  return m;
}

Tile25TimelineModel Tile25TimelineModel::make(const HistoryStore& history, std::optional<std::uint64_t> totalBytes,
                                              bool live, ColorScheme scheme) {
  // The count of 60 serves for minutes and seconds alike: older seconds than the current minute's
  // would be skipped anyway.
  const SeriesKey used(SeriesKey::Case::memoryUsedBytes), level(SeriesKey::Case::memoryPressureLevel);
  return make(history.lastMinutes(kMinutes, used), history.lastMinutes(kMinutes, level),
              history.lastSeconds(kMinutes, used), history.lastSeconds(kMinutes, level), totalBytes, live, scheme);
}

Tile21PressureLayout Tile25TimelineModel::layout(Size size) const {
  if (!topGiB || values.empty()) return Tile21PressureLayout::empty();
  const double w = size.width, h = size.height;
  const std::size_t count = values.size();
  std::vector<double> xs(count);
  ChartPoints points;
  for (std::size_t i = 0; i < count; ++i) {
    // A single point goes to the right edge, where now belongs, and avoids dividing zero by zero.
    // With 61 points on a width of 600, neighbours are 10 apart.
    xs[i] = count == 1 ? w : w * double(i) / double(count - 1);
    // Zero lies 4 above the bottom edge and the full memory 8 below the top. For a height of 112
    // and 8 of 16 GiB, y is 108 - 100 * 0.5 = 58. The clamp keeps a value above the installed
    // memory on the top line.
    points.push_back(values[i] ? std::optional(Point{xs[i], (h - 4) - (h - 12) * std::clamp(*values[i] / *topGiB, 0.0, 1.0)})
                               : std::nullopt);
  }
  // The spans run past the last point by the dot's room, although the points themselves end at w.
  auto spans = Tile21PressureLayout::spansOf(xs, styles, 0, w + Theme::Tile21::nowDotRoom);
  // Copied before the points are moved out below. It is empty when the current minute has no
  // value.
  const std::optional<Point> now = points.back();
  return {std::move(points), std::move(spans), now};
}

namespace {

// The line of the memory the machine has: where the series' top value is drawn.
double totalLineY(Size size) { return (size.height - 4) - (size.height - 12); }

// Empty for an unknown or zero total and for one the formatter has no text for. Line and label
// both ask this function, so neither appears without the other.
std::optional<std::string> totalText(std::optional<std::uint64_t> totalBytes) {
  if (!totalBytes || *totalBytes == 0) return std::nullopt;
  const StatText total = StatFormat::memoryText(*totalBytes);
  if (total.isMissing()) return std::nullopt;
  return StatFormat::joined(total);
}

void drawBackground(GraphicsContext& c, Size size, std::optional<std::uint64_t> totalBytes) {
  const Theme::Colors& colors = Theme::colors(c.environment());
  // The size given here includes the dot's room at the right; the plate, the grid and the total's
  // line stop short of it.
  const double plotWidth = std::max(size.width - Theme::Tile21::nowDotRoom, 0.0);
  Path plate;
  plate.addRoundedRect({{0, 0}, {plotWidth, size.height}}, Theme::Radius::chartPlate);
  c.fill(plate, Shading::color(colors.chartPlate));
  ChartGrid::drawTimeLines(int(ChartTimeLabelText::labels(kMinutes, kLabelStyle).size()), c, {plotWidth, size.height});
  if (!totalText(totalBytes)) return;
  // This comes to 8 at any height, the layout's own formula for a full share. The margins 4 and 12
  // stand in both places and have to change together, or the line leaves the top of the series.
  const double y = totalLineY(size);
  Path line;
  line.moveTo({0, y});
  line.addLine({plotWidth, y});
  c.stroke(line, Shading::color(colors.tile25TotalLine), StrokeStyle{.lineWidth = 1, .dash = {2, 5}});
}

// The memory the machine has, under its line: drawn over the series, which reaches it when the
// memory is nearly full.
void drawTotalLabel(GraphicsContext& c, Size size, std::optional<std::uint64_t> totalBytes) {
  const std::optional<std::string> text = totalText(totalBytes);
  if (!text) return;
  // Anchored by its bottom left corner, 17 below the line, so the text grows upward towards it.
  c.draw(Text(*text).font(Font::system(11, FontWeight::medium)).foregroundColor(Theme::colors(c.environment()).text3Mid),
         {6, totalLineY(size) + 17}, UnitPoint::bottomLeading());
}

// Layers are listed from back to front. The closures hold the model by shared pointer, so it lives
// as long as the views that draw from it; it may be null, which each of them checks.
View chart(const std::shared_ptr<const Tile25TimelineModel>& model, std::optional<std::uint64_t> totalBytes,
           const std::optional<Instant>& liveAt, bool moves) {
  const double room = Theme::Tile21::nowDotRoom;
  ViewList layers{StillCanvas<std::optional<std::uint64_t>>{totalBytes,
                                                            [totalBytes](GraphicsContext& c, Size size) {
                                                              drawBackground(c, size, totalBytes);
                                                            }},
                  Tile21SeriesCanvas{model && !model->styles.empty() ? std::optional(model->styles.back()) : std::nullopt, 0,
                                     !moves, [model](Size plot) {
                                       return model ? model->layout(plot) : Tile21PressureLayout::empty();
                                     }},
                  StillCanvas<std::optional<std::uint64_t>>{totalBytes, [totalBytes](GraphicsContext& c, Size size) {
                                                              drawTotalLabel(c, size, totalBytes);
                                                            }}};
  if (moves) {
    layers.push_back(LiveNowDot{liveAt, LiveNowDot::Travel::glide,
                                [model, room](Size size) -> std::optional<LiveNowDotMark> {
                                  if (!model) return std::nullopt;
                                  // The layout spreads the points over the full width it gets, so
                                  // the room comes off first. Without this the dot would sit at
                                  // the view's right edge, beyond the end of the line.
                                  const Tile21PressureLayout l = model->layout({std::max(size.width - room, 0.0), size.height});
                                  if (!l.now) return std::nullopt;
                                  return LiveNowDotMark{.point = *l.now, .color = model->styles.back().color, .radius = 4.5};
                                }});
  }
  // Sixty finished minutes and the current one make 61 positions, and a position is used directly
  // as the index into the model's lists. An index outside them, or a minute without value or
  // start, gives no readout.
  layers.push_back(ChartHover{ChartHoverAxis::even(kMinutes + 1), room, [model](int i) -> std::optional<ChartHoverReadout> {
                                if (!model || i < 0 || std::size_t(i) >= model->values.size()) return std::nullopt;
                                const auto& v = model->values[std::size_t(i)];
                                const auto& start = model->starts[std::size_t(i)];
                                if (!v || !start) return std::nullopt;
                                std::vector<ChartHoverReadout::Value> lines{
                                    {"Used", StatFormat::memory(std::uint64_t(std::max(*v, 0.0) * kGiB))}};
                                if (const auto& word = model->styles[std::size_t(i)].word) lines.push_back({"Pressure", *word});
                                return ChartHoverReadout(ChartHoverReadout::Moment::minute(*start), std::move(lines));
                              }});
  return ZStack(std::move(layers));
}

}  // namespace

MemoryTileMachine Tile25TimelineWell::shown(const MemoryTileMachine& machine) {
  // Fields of the memory reading that are not copied keep their defaults, so a change in them
  // alone leaves two wells equal.
  MemoryTileMachine shown{machine.chart, machine.live, machine.offline, std::nullopt};
  if (machine.memory)
    shown.memory = MemoryStats{.pressureLevel = machine.memory->pressureLevel,
                               .totalBytes = machine.memory->totalBytes,
                               .usedBytes = machine.memory->usedBytes};
  return shown;
}

bool Tile25TimelineWell::operator==(const Tile25TimelineWell& o) const {
  const auto heardApart = [](MemoryTileMachine m) {
    m.chart = m.chart.heardApart();
    return m;
  };
  // The tile's body makes a new model each time it runs, so equal pointers are just the quick case
  // and the contents decide otherwise. A well with a model never equals one without.
  return heardApart(machine) == heardApart(o.machine) && (model == o.model || (model && o.model && *model == *o.model));
}

View Tile25MemoryTimeline::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const std::optional<std::uint64_t> totalBytes = machine.memory ? std::optional(machine.memory->totalBytes) : std::nullopt;
  std::shared_ptr<const Tile25TimelineModel> model;
  // The history is read here and not in the well, so that the well holds plain values it can
  // compare. Without live charts or a history the model stays null and the plot has no series.
  if (env.get<ChartsLiveKey>() && history)
    model = std::make_shared<const Tile25TimelineModel>(
        Tile25TimelineModel::make(*history, totalBytes, machine.live, env.colorScheme));
  return wellApart(Tile25TimelineWell{Tile25TimelineWell::shown(machine), std::move(model)});
}

View Tile25TimelineWell::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const DetailChartSize size = env.get<DetailChartSizeKey>();
  const Tile21Reading reading(machine, env.colorScheme);
  const std::optional<MemoryStats>& memory = machine.memory;
  const std::optional<std::uint64_t> totalBytes = memory ? std::optional(memory->totalBytes) : std::nullopt;
  // The offline state is recognised by its style. The used bytes are then dropped, so readout and
  // spoken text say missing even if the machine still carries a memory reading.
  const bool offline = reading.style == StateStyle::offline(env.colorScheme);
  const std::optional<std::uint64_t> usedBytes =
      memory && !offline ? std::optional(memory->usedBytes) : std::nullopt;
  const bool moves = liveLevelMoves(env, machine.chart);

  const StatName& name = StatName::memoryUsed;
  const double readoutWidth = Tile21Readout::width(env);
  const double plotHeight = size.plotHeight(Theme::Tile25::height);
  // The header is made transparent rather than left out, so it keeps its place in the column. In
  // the label row, the trailing padding and the clear view match the dot's room and the readout's
  // width, which holds the labels under the plot.
  ViewList column{
      View(ChartHeader{name.full(), name.symbol(), ChartTimeLabelText::oneHour(), LabelMode::both}).opacity(machine.chart.shown ? 1 : 0),
      HStack(VerticalAlignment::center, size.space(16),
             // The ideal height is what the canvases get where no height is proposed (a scrolling
             // column); without it they fall back to a default strip.
             {chart(model, totalBytes, machine.chart.liveAt, moves)
                  .frame(FlexibleFrame{.maxWidth = kInfinity,
                                       .minHeight = plotHeight,
                                       .idealHeight = plotHeight,
                                       .maxHeight = plotHeight}),
              Tile21Readout{usedBytes ? StatFormat::memoryText(*usedBytes) : StatText::missing(), reading.style,
                            std::string("Pressure")}}),
      HStack(VerticalAlignment::center, size.space(16),
             {View(ChartTimeLabels(kMinutes, kLabelStyle)).padding(Edge::trailing, Theme::Tile21::nowDotRoom),
              View(Color::clear()).frame(FixedFrame{.width = readoutWidth, .height = 0})}),
      PressureLegend{}};
  // The children are hidden from accessibility below, so this sentence has to carry the value, the
  // pressure word and the range by itself.
  const std::string spoken = "Memory used " +
                             (usedBytes ? StatFormat::memory(*usedBytes) : std::string(StatFormat::missing)) +
                             ", pressure " + reading.style.word.value_or("no reading") + ", last hour";
  return tileWell(std::move(column), size.space(Theme::Tile25::rowGap), size.wellPadding(), env)
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(spoken);
}

}  // namespace vorbel
