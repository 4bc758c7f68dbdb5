#include "MonitorUI/MemoryTiles/Tile21MemoryPressureBand.h"

#include "MonitorUI/Charts/ChartGrid.h"
#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/ChartHover.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Charts/LiveNowDot.h"
#include "MonitorUI/Charts/LiveSlide.h"
#include "MonitorUI/Charts/StillCanvas.h"
#include "MonitorUI/DetailWindow/DetailEnvironment.h"
#include "MonitorUI/HistoryTiles/HistoryTileParts.h"
#include "MonitorUI/HistoryTiles/KeptSeries.h"
#include "MonitorUI/MemoryTiles/Tile21PressureLayout.h"
#include "MonitorUI/MemoryTiles/Tile21Readout.h"
#include "MonitorUI/MemoryTiles/Tile21SeriesCanvas.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {

namespace T = Theme::Tile21;

// The band's vertical map: 0 sits 6 pt above the bottom, 1 sits 8 pt below the top.
double bandY(double v, double h) { return (h - 6) - (h - 14) * std::clamp(v, 0.0, 1.0); }

}  // namespace

Tile21BandSeries Tile21MemoryPressureBand::series(const std::vector<TimedValue>& pressure,
                                                  const std::vector<TimedValue>& levels, HistoryRange range,
                                                  ColorScheme scheme) {
  Tile21BandSeries s{range, {}, {}, {}};
  const std::size_t n = std::min(pressure.size(), levels.size());
  const std::size_t p0 = pressure.size() - n, l0 = levels.size() - n;
  for (std::size_t i = 0; i < n; ++i) {
    const std::optional<double> v = pressure[p0 + i].value;
    s.values.push_back(v && std::isfinite(*v) && std::abs(*v) <= 1e12 ? v : std::nullopt);
    s.styles.push_back(Tile21Reading::historyStyle(levels[l0 + i].value, scheme));
    s.times.push_back(pressure[p0 + i].time);
  }
  return s;
}

std::optional<LiveNowDotMark> Tile21MemoryPressureBand::nowMark(const std::vector<std::optional<double>>& values,
                                                                const std::vector<StateStyle>& styles, Size size,
                                                                ColorScheme scheme) {
  if (values.empty() || !values.back()) return std::nullopt;
  const double h = size.height;
  const auto yOf = [&](std::size_t back) -> std::optional<double> {
    if (values.size() <= back || !values[values.size() - 1 - back]) return std::nullopt;
    return bandY(*values[values.size() - 1 - back], h);
  };
  const double plot = std::max(size.width - T::nowDotRoom, 0.0);
  return LiveNowDotMark{.point = {plot, *yOf(0)},
                        .color = styles.empty() ? StateStyle::noReading(scheme).color : styles.back().color,
                        .radius = 4.5,
                        .haloRadius = std::nullopt,
                        .previousY = yOf(1),
                        .beforeY = yOf(2),
                        .step = LiveSlideGeometry::stepAcross(plot, int(values.size()))};
}

void Tile21MemoryPressureBand::drawPlate(int labelCount, GraphicsContext& context, Size size) {
  const Theme::Colors& c = Theme::colors(context.environment());
  const double p = std::max(size.width - T::nowDotRoom, 0.0), h = size.height;
  Path plate;
  plate.addRoundedRect({{0, 0}, {p, h}}, Theme::Radius::chartPlate);
  context.fill(plate, Shading::color(c.chartPlate));
  ChartGrid::drawTimeLines(labelCount, context, {p, h});
  for (double v : tile21GuideLevels) {
    const double y = bandY(v / 100, h);
    Path guide;
    guide.moveTo({0, y});
    guide.addLine({p, y});
    context.stroke(guide, Shading::color(c.tile21Guide), StrokeStyle{.lineWidth = 1, .dash = {T::guideDash[0], T::guideDash[1]}});
  }
}

void Tile21MemoryPressureBand::drawGuideLabels(GraphicsContext& context, Size size) {
  const Color color = Theme::colors(context.environment()).text3Low;
  for (double v : tile21GuideLevels) {
    context.draw(Text(StatFormat::percent(v / 100))
                     .font(Font::system(T::guideLabel, FontWeight::medium).monospacedDigit())
                     .foregroundColor(color),
                 {6, bandY(v / 100, size.height) - 3}, UnitPoint::bottomLeading());
  }
}

WallTime Tile21BandSeries::timeAt(std::size_t index) const {
  return sampleTime(times[index], times.size() - 1 - index, newestTime);
}

bool Tile21BandSeries::operator==(const Tile21BandSeries& o) const {
  if (range != o.range || newestTime != o.newestTime || values != o.values || styles != o.styles) return false;
  if (!newestTime) return times == o.times;
  return times.size() == o.times.size() && std::equal(times.rbegin() + !times.empty(), times.rend(), o.times.rbegin() + !o.times.empty());
}

bool Tile21PressureBandWell::operator==(const Tile21PressureBandWell& o) const {
  return machine == o.machine && (series == o.series || (series && o.series && *series == *o.series));
}

MemoryTileMachine Tile21MemoryPressureBand::shownAt(const MemoryTileMachine& machine, HistoryRange range) {
  MemoryTileMachine shown{chartMachineAt(machine.chart, range), machine.live, machine.offline, std::nullopt};
  if (machine.memory)
    shown.memory = MemoryStats{.pressureLevel = machine.memory->pressureLevel, .pressure = machine.memory->pressure};
  return shown;
}

std::optional<ChartHoverReadout> Tile21MemoryPressureBand::hoverReadout(int index, const Tile21BandSeries* series) {
  if (!series || index < 0 || std::size_t(index) >= series->values.size()) return std::nullopt;
  const std::size_t i = std::size_t(index);
  if (!series->values[i]) return std::nullopt;
  std::vector<ChartHoverReadout::Value> lines{{"Pressure", StatFormat::percent(*series->values[i])}};
  if (const auto& word = series->styles[i].word) lines.push_back({std::nullopt, *word});
  return ChartHoverReadout(hoverMoment(series->range, series->timeAt(i), i + 1 == series->values.size()), std::move(lines));
}

View Tile21MemoryPressureBand::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const LiveSeriesReader readSeries(cx, history);
  // The newest time, kept apart from one second to the next (see KeptSeries).
  const State<std::shared_ptr<ChartNewestTimes>> newestTimes = cx.state(std::make_shared<ChartNewestTimes>());
  const HistoryRange range = env.get<HistoryRangeKey>();
  std::shared_ptr<Tile21BandSeries> s;
  if (env.get<ChartsLiveKey>() && history) {
    s = std::make_shared<Tile21BandSeries>(series(readSeries(SeriesKey(SeriesKey::Case::memoryPressure)),
                                                  readSeries(SeriesKey(SeriesKey::Case::memoryPressureLevel), true),
                                                  range, env.colorScheme));
    s->newestTime = (**newestTimes).at(0, s->times.empty() ? std::nullopt : std::optional(s->times.back()));
  }
  return wellApart(Tile21PressureBandWell{shownAt(machine, range), std::move(s)});
}

View Tile21PressureBandWell::body(BodyContext& cx) const {
  using Band = Tile21MemoryPressureBand;
  const EnvironmentValues& env = cx.environment();
  const DetailChartSize size = env.get<DetailChartSizeKey>();
  const HistoryRange range = env.get<HistoryRangeKey>();
  const ColorScheme scheme = env.colorScheme;
  const bool chartsLive = env.get<ChartsLiveKey>();
  const Tile21Reading reading(machine, scheme);
  const std::shared_ptr<const Tile21BandSeries>& s = series;
  const bool fiveMinutes = range == HistoryRange::fiveMinutes;
  const bool moves = fiveMinutes && liveLevelMoves(env, machine.chart);
  const std::optional<Instant> slidesAt = fiveMinutes && chartsLive ? machine.chart.liveAt : std::nullopt;
  const int slots = s ? int(s->values.size()) : 0;
  const ChartTimeLabels labels = timeLabels(range, env.get<WallClockKey>()->now(), env.calendar, env.locale, env.timeZone);
  const int labelCount = labels.count();

  LiveSlideContent content = [s, moves](const LiveSlideFrame& frame) -> View {
    return Tile21SeriesCanvas{s && !s->styles.empty() ? std::optional(s->styles.back()) : std::nullopt, frame.origin.x,
                              !moves, [s](Size plot) {
                                return s ? Tile21PressureLayout(s->values, s->styles, 1, plot) : Tile21PressureLayout::empty();
                              }};
  };
  ViewList layers{View(LiveSlide(slidesAt, slots, T::nowDotRoom, 0, std::nullopt, moves, std::move(content)))};
  if (moves) {
    layers.push_back(LiveNowDot{machine.chart.liveAt, LiveNowDot::Travel::alongSlide,
                                [s, scheme](Size overlay) -> std::optional<LiveNowDotMark> {
                                  return s ? Band::nowMark(s->values, s->styles, overlay, scheme) : std::nullopt;
                                }});
  }
  layers.push_back(StillCanvas<int>{0, [](GraphicsContext& g, Size sz) { Band::drawGuideLabels(g, sz); }});
  layers.push_back(ChartHover{ChartHoverAxis::live(slots), T::nowDotRoom, [s](int i) { return Band::hoverReadout(i, s.get()); },
                              KeptSeries::follow(s ? s->newestTime : nullptr)});
  View plot = ZStack(std::move(layers))
                  .background(View(StillCanvas<int>{labelCount, [labelCount](GraphicsContext& g, Size sz) {
                    Band::drawPlate(labelCount, g, sz);
                  }}))
                  .frame(FixedFrame{.height = size.plotHeight(T::bandHeight)});
  View chartColumn = VStack(HorizontalAlignment::center, size.space(T::labelGap),
                            {plot, View(labels).padding(Edge::trailing, T::nowDotRoom)});
  const StatName& name = StatName::memoryPressure;
  ViewList column{View(ChartHeader{name.full(), name.symbol(), label(range), LabelMode::both}).opacity(machine.chart.shown ? 1 : 0),
                  HStack(VerticalAlignment::center, size.space(T::readoutGap),
                         {chartColumn, Tile21Readout{StatFormat::percentText(reading.percent ? std::optional(*reading.percent / 100)
                                                                                             : std::nullopt),
                                                     reading.style, std::nullopt}}),
                  PressureLegend{}};
  return inChartWell(VStack(HorizontalAlignment::leading, size.space(T::rowGap), std::move(column)), size.wellPadding(),
                     scheme)
      .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()})
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(reading.accessibilityText() + ", last " + label(range));
}

}  // namespace vorbel
