// The load area and mirrored network tiles: where samples land on the plot, their heights, the
// gaps at missing samples, the live dot, the guide labels over a full area and the hover readouts.
#include "MonitorUI/Charts/ChartGrid.h"
#include "MonitorUI/Charts/NowDot.h"
#include "MonitorUI/DetailWindow/HistoryRange.h"
#include "MonitorUI/EntryChanges.h"
#include "MonitorUI/HistoryTiles/HistoryTileParts.h"
#include "MonitorUI/HistoryTiles/Tile02SmoothArea.h"
#include "MonitorUI/HistoryTiles/Tile03MirroredNetwork.h"
#include "MonitorUI/MachineFixtures.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/ViewGraph.h"

#include "../Charts/LabelOverFill.h"
#include "Support/ChannelDifference.h"

#include <QPainter>
#include <QPicture>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace vorbel {
inline void PrintTo(const ChartHoverReadout& r, std::ostream* os) {
  *os << int(r.moment.kind);
  for (const auto& v : r.values) *os << " [" << v.label.value_or("") << ": " << v.text << "]";
}
namespace {

using Values = std::vector<std::optional<double>>;
namespace Area = Tile02SmoothAreaModel;

WallTime at(int second) { return WallTime(std::chrono::seconds(1'800'000'000 + second)); }

TEST(LoadAreaPlot, TheNewestSampleSitsOnTheRightEdgeAndTheOldestOneStepBeyondTheLeft) {
  struct Case {
    std::size_t count;
    double width;
    double oldestX, beforeNewestX, newestX;
  };
  for (const Case& c : {Case{300, 596, -2, 594, 596}, Case{61, 590, -10, 580, 590}, Case{2, 590, 0, 0, 590},
                        Case{1, 590, 590, 590, 590}}) {
    const Area::Frame f = Area::frame(Values(c.count, 0.5), c.width, 180);
    ASSERT_EQ(f.points.size(), c.count);
    EXPECT_DOUBLE_EQ(f.points.front()->x, c.oldestX) << c.count;
    EXPECT_DOUBLE_EQ(f.points[c.count >= 2 ? c.count - 2 : 0]->x, c.beforeNewestX) << c.count;
    EXPECT_DOUBLE_EQ(f.points.back()->x, c.newestX) << c.count;
    EXPECT_EQ(f.nowPoint, (Point{c.width, Area::y(0.5, 180)}));
  }
  EXPECT_EQ(Area::frame({}, 300, 180), Area::Frame{});
}

TEST(LoadAreaPlot, LoadsAreClampedIntoTheInsetsAndMissingSamplesLeaveGaps) {
  EXPECT_DOUBLE_EQ(Area::y(0, 180), 174);    // 6 above the bottom
  EXPECT_DOUBLE_EQ(Area::y(1, 180), 14);     // 14 below the top
  EXPECT_DOUBLE_EQ(Area::y(1.3, 180), 14);   // beyond full load still at the top
  EXPECT_DOUBLE_EQ(Area::y(-0.2, 180), 174);
  const Area::Frame f = Area::frame({0.2, std::nullopt, 0.4, std::nullopt}, 100, 180);
  EXPECT_FALSE(f.points[1]);
  EXPECT_FALSE(f.nowPoint) << "a missing newest sample has no dot";
  EXPECT_FALSE(f.now);
}

TEST(LoadAreaPlot, TheLiveDotRidesTheNewestValueWithTheTwoBefore) {
  const auto mark = Area::nowMark({0.1, std::nullopt, 0.3, 1.3}, 400, 180);
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->point, (Point{400, 14}));
  EXPECT_EQ(mark->previousY, Area::y(0.3, 180));
  EXPECT_FALSE(mark->beforeY);
  EXPECT_EQ(mark->haloRadius, 9);
  EXPECT_FALSE(Area::nowMark({0.1, std::nullopt}, 400, 180));
  EXPECT_FALSE(Area::nowMark({}, 400, 180));
}

// At the 24 h range a new second moves only the newest point: the plot damages the columns
// around it and, of them, only the rows its line moved through, not its whole height.
// A window's load chart over a day of minutes, whose newest value each second sets.
struct DayLoadWell {
  static constexpr Size size{800, 300};
  std::vector<TimedValue> samples = [] {
    std::vector<TimedValue> day;
    for (int i = 0; i <= 1440; ++i) day.push_back({at(60 * i), 0.4 + 0.02 * std::sin(i * 0.1)});
    return day;
  }();
  ViewGraph graph{[] {
    EnvironmentValues env;
    env.set<HistoryRangeKey>(HistoryRange::day);
    return env;
  }()};

  void show(double newest) {
    samples.back().value = newest;
    graph.update(View(Tile02AreaWell{{}, StatKind::cpuLoad, samples}));
    graph.layout(size);
  }
};

TEST(LoadAreaPlot, ANewSecondAtADayDamagesOnlyTheRowsTheNewestPointMovedThrough) {
  DayLoadWell well;
  ViewGraph& graph = well.graph;
  const Size size = DayLoadWell::size;
  well.show(0.40);
  well.show(0.40);
  graph.takeDamage();
  well.show(0.43);
  const double valueColumn = size.width - 20 - Theme::Tile02::valueColumnWidth;  // after the well's padding
  std::optional<Rect> plot;
  for (const Rect& area : graph.takeDamagedAreas())
    if (area.minX() < valueColumn) plot = plot ? plot->unionWith(area) : area;
  ASSERT_TRUE(plot);
  EXPECT_LT(plot->width(), 40);
  EXPECT_LT(plot->height(), 60) << "of a plot " << Theme::Tile02::chartHeight << " high";
}

// A frame worked out from the one before places again only the points whose values changed,
// and is the frame worked out whole, whatever changed.
TEST(LoadAreaPlot, AFrameFromTheOneBeforeIsTheFrameWorkedOutWhole) {
  struct Case {
    const char* change;
    Values before, now;
    std::uint64_t placed;
  };
  const Values day = [] {
    Values v;
    for (int i = 0; i <= 1440; ++i) v.push_back(0.4 + 0.2 * std::sin(i * 0.1));
    return v;
  }();
  const auto with = [&](std::size_t i, std::optional<double> value) {
    Values v = day;
    v[i] = value;
    return v;
  };
  const Case cases[] = {
      {"the newest", day, with(1440, 0.9), 1},
      {"one before the newest, which the newest eases from", day, with(1439, 0.9), 2},
      {"a minute in the middle", day, with(700, 0.1), 1},
      {"a minute gone missing", day, with(700, std::nullopt), 0},
      {"a missing newest", day, with(1440, std::nullopt), 0},
      {"nothing", day, day, 0},
      {"one value more", day, [&] { Values v = day; v.push_back(0.5); return v; }(), 1442},
      {"two values", {0.1, 0.2}, {0.1, 0.3}, 2},
  };
  for (const Case& c : cases) {
    const Area::Frame before = Area::frame(c.before, 740, 150);
    const std::uint64_t placed = Area::pointsPlaced();
    const Area::Frame after = Area::frameAfter(before, c.before, c.now, 740, 150);
    EXPECT_EQ(Area::pointsPlaced() - placed, c.placed) << c.change;
    EXPECT_EQ(after, Area::frame(c.now, 740, 150)) << c.change;
  }
}

// A window's 24 h load chart takes in a new second placing the newest point alone, not the day
// of minutes before it again.
TEST(LoadAreaPlot, ANewSecondAtADayPlacesTheNewestPointAlone) {
  DayLoadWell well;
  well.show(0.40);
  well.show(0.41);
  const std::uint64_t placed = Area::pointsPlaced();
  well.show(0.43);
  EXPECT_EQ(Area::pointsPlaced() - placed, 1u);
}

// A day of minutes and the newest second, as the 24 h chart shows them; `newest` last.
std::vector<TimedValue> dayOfLoad(std::optional<double> newest, int minutes = 1440, int from = 0) {
  std::vector<TimedValue> samples;
  for (int i = from; i < from + minutes; ++i) samples.push_back({at(60 * i), 0.4 + 0.2 * std::sin(i * 0.1)});
  samples.push_back({at(60 * (from + minutes) + 1), newest});
  return samples;
}

// A 24 h load chart, its picture kept as a window keeps it, repainted only where a new sample
// damaged it, shows exactly what a window drawing the new samples whole shows; a new second
// damages no more than the still dot's reach left of the plot's edge (nothing when the dot and
// the line look the same, above full load).
TEST(LoadAreaPlot, ANewSampleRepaintedInItsDamageLooksExactlyAsDrawnWhole) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  std::vector<TimedValue> gapBefore = dayOfLoad(0.4), gapNow = dayOfLoad(0.7);
  gapBefore[1439].value = gapNow[1439].value = std::nullopt;
  std::vector<TimedValue> oddBefore = dayOfLoad(0.4), oddNow = dayOfLoad(0.43);
  oddBefore[720].value = oddNow[720].value = kNaN;
  struct Case {
    const char* name;
    std::vector<TimedValue> before, now;
    bool onlyTheNewest;  // damages only the newest columns
  };
  const Case cases[] = {
      {"the newest second", dayOfLoad(0.40), dayOfLoad(0.43), true},
      {"a jump of the newest second", dayOfLoad(0.05), dayOfLoad(0.95), true},
      {"above full load", dayOfLoad(1.2), dayOfLoad(1.6), true},
      {"the newest gone", dayOfLoad(0.40), dayOfLoad(std::nullopt), true},
      {"a gap before the newest", gapBefore, gapNow, true},
      {"a minute landing", dayOfLoad(0.40), dayOfLoad(0.45, 1440, 1), false},
      {"a first sample", {}, {{at(0), 0.3}}, false},
      {"a lone sample", {{at(0), 0.3}}, {{at(1), 0.6}}, true},
      {"not a number", dayOfLoad(0.40), dayOfLoad(kNaN), false},
      {"no longer not a number", dayOfLoad(kNaN), dayOfLoad(0.40), false},
      {"a minute not a number in the middle", oddBefore, oddNow, false},
  };
  const Size size{800, 300};
  const double valueColumn = size.width - 20 - Theme::Tile02::valueColumnWidth;  // after the well's padding
  const double dotReach = stillNowDotArea({}, NowDot::radius, Theme::Tile02::haloRadius).width() / 2;
  const auto well = [](const ChartSeries& samples) { return View(Tile02AreaWell{{}, StatKind::cpuLoad, samples}); };
  // The samples as a day's chart reads them: the finished minutes, shared from one second to the
  // next while they are the same, and the newest second.
  const auto asRead = [](const std::vector<TimedValue>& before, const std::vector<TimedValue>& now) {
    const auto finishedOf = [](const std::vector<TimedValue>& s) {
      return std::vector<TimedValue>(s.begin(), s.end() - (s.empty() ? 0 : 1));
    };
    const auto newestOf = [](const std::vector<TimedValue>& s) {
      return s.empty() ? std::vector<TimedValue>{} : std::vector<TimedValue>{s.back()};
    };
    // The same points, a value that is not a number alike where both have one.
    const auto same = [](const std::vector<TimedValue>& a, const std::vector<TimedValue>& b) {
      return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TimedValue& p, const TimedValue& q) {
        return p.time == q.time && (p.value == q.value || (p.value && q.value && std::isnan(*p.value) && std::isnan(*q.value)));
      });
    };
    const auto shared = std::make_shared<const ChartSeries::Finished>(finishedOf(before));
    const auto finishedNow =
        same(finishedOf(now), shared->points) ? shared : std::make_shared<const ChartSeries::Finished>(finishedOf(now));
    return std::pair(ChartSeries(shared, newestOf(before)), ChartSeries(finishedNow, newestOf(now)));
  };
  for (double scale : {1.0, 2.0})
    for (const Case& c : cases)
      for (bool read : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << " at scale " << scale << (read ? ", as read" : ", plain"));
      const auto [before, now] = read ? asRead(c.before, c.now) : std::pair(ChartSeries(c.before), ChartSeries(c.now));
      EnvironmentValues env;
      env.set<HistoryRangeKey>(HistoryRange::day);
      env.displayScale = scale;
      const auto drawn = [&](ViewGraph& graph, const ChartSeries& samples) {
        graph.setKeepsPictures(true);
        graph.update(well(samples));
        graph.layout(size);
        QImage image(int(size.width * scale), int(size.height * scale), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        p.scale(scale, scale);
        graph.draw(p);
        return image;
      };
      ViewGraph graph(env), fresh(env);
      QImage shown = drawn(graph, before);
      (void)graph.takeDamage();
      graph.update(well(now));
      graph.layout(size);
      const std::vector<Rect> damaged = graph.takeDamagedAreas();
      {
        QPainter p(&shown);
        p.scale(scale, scale);
        for (const Rect& d : damaged) {
          const QRect area = QRectF(d.minX(), d.minY(), d.width(), d.height()).toAlignedRect();
          p.fillRect(area, Qt::black);
          graph.draw(p, Rect{{double(area.x()), double(area.y())}, {double(area.width()), double(area.height())}});
        }
      }
      // The plot's column (the value beside it rolls to its new figure).
      const QRect plotColumn(0, 0, int(valueColumn * scale), int(size.height * scale));
      EXPECT_EQ(testing::largestChannelDifference(shown.copy(plotColumn), drawn(fresh, now).copy(plotColumn)), 0);
      if (!c.onlyTheNewest) continue;
      std::optional<Rect> plot;
      for (const Rect& area : damaged)
        if (area.minX() < valueColumn) plot = plot ? plot->unionWith(area) : area;
      if (plot) {
        EXPECT_LE(plot->width(), 2 * dotReach);
      }
    }
}

// The detail window builds the load tile again with every sample and compares it with the one
// before: readings it does not show (the process lists, memory) leave it equal, while what its
// wells show makes it differ.
TEST(LoadAreaTile, DiffersOnlyWithWhatItShows) {
  using namespace std::chrono_literals;
  MetricsSnapshot settled = test_support::snapshotAt(0);
  settled.gpu = GPUStats{.load = 0.3};
  settled.processes = ProcessStats{.topByCPU = {ProcessUsage{.pid = 1, .name = "a", .cpuPercent = 5}}};
  const std::vector<test_support::EntryChange> changes{
      {"another app on top", [](auto& e) { e->snapshot.edit().processes->topByCPU[0].name = "b"; }, false},
      {"memory read anew", [](auto& e) { e->snapshot.edit().memory = MemoryStats{.totalBytes = 8, .usedBytes = 4}; }, false},
      {"a newer sample", [](auto& e) { e->lastHeardAt = *e->lastHeardAt + 1s; }, true},
      {"no longer live", [](auto& e) { e->status = MachineStatus::offline; }, true},
      {"GPU use no longer read", [](auto& e) { e->snapshot.edit().gpu.reset(); }, true},
      {"no machine", [](auto& e) { e.reset(); }, true}};
  test_support::expectDiffersOnlyWithWhatItShows(test_support::liveEntry(settled), changes, [](const auto& entry) {
    return Tile02SmoothArea(entry, nullptr, {ChipPart::cpu, ChipPart::gpu});
  });
}

// The network tile reads its rates from the history, and of the machine shows only whether
// there is one and, while live, its newest sample: the snapshot's own readings leave it equal.
TEST(NetworkTile, DiffersOnlyWithWhatItShows) {
  using namespace std::chrono_literals;
  MetricsSnapshot settled = test_support::snapshotAt(0);
  settled.processes = ProcessStats{.topByCPU = {ProcessUsage{.pid = 1, .name = "a", .cpuPercent = 5}}};
  settled.network = NetworkStats{.bytesInPerSecond = 1000, .bytesOutPerSecond = 200};
  const std::vector<test_support::EntryChange> changes{
      {"another app on top", [](auto& e) { e->snapshot.edit().processes->topByCPU[0].name = "b"; }, false},
      {"memory read anew", [](auto& e) { e->snapshot.edit().memory = MemoryStats{.totalBytes = 8, .usedBytes = 4}; }, false},
      {"rates read anew", [](auto& e) { e->snapshot.edit().network->bytesInPerSecond = 5000; }, false},
      {"a newer sample", [](auto& e) { e->lastHeardAt = *e->lastHeardAt + 1s; }, true},
      {"no longer live", [](auto& e) { e->status = MachineStatus::offline; }, true},
      {"no machine", [](auto& e) { e.reset(); }, true}};
  test_support::expectDiffersOnlyWithWhatItShows(test_support::liveEntry(settled), changes, [](const auto& entry) {
    return Tile03MirroredNetwork(entry, nullptr);
  });
}

// A well compares a day of samples from the newest end; a change anywhere still reaches it.
TEST(LoadAreaTile, AWellDiffersWithAnySampleItCharts) {
  std::vector<TimedValue> day;
  for (int i = 0; i <= 1440; ++i) day.push_back({at(60 * i), i % 100 == 7 ? std::nullopt : std::optional(0.001 * (i % 500))});
  struct Case {
    const char* name;
    std::function<void(std::vector<TimedValue>&)> change;
    bool differs;
  };
  const Case cases[] = {
      {"the same samples", [](auto&) {}, false},
      {"the newest value", [](auto& s) { s.back().value = 0.9; }, true},
      {"the oldest value", [](auto& s) { s.front().value = 0.9; }, true},
      {"the oldest time", [](auto& s) { s.front().time = at(-60); }, true},
      {"a value gone in the middle", [](auto& s) { s[720].value.reset(); }, true},
      {"the oldest sample dropped", [](auto& s) { s.erase(s.begin()); }, true},
      {"a sample more", [](auto& s) { s.push_back({at(60 * 1441), 0.5}); }, true}};
  // The day as a chart reads it: the finished minutes, shared, and the newest second.
  const auto split = [](std::vector<TimedValue> points) {
    const TimedValue newest = points.back();
    points.pop_back();
    return ChartSeries(std::make_shared<const ChartSeries::Finished>(std::move(points)), {newest});
  };
  const Tile02AreaWell before{LiveChartMachine{true, std::nullopt}, StatKind::cpuLoad, split(day)};
  for (const Case& c : cases) {
    std::vector<TimedValue> changed = day;
    c.change(changed);
    Tile02AreaWell now = before;
    for (const ChartSeries& samples : {ChartSeries(changed), split(changed)}) {
      now.samples = samples;
      EXPECT_EQ(!(now == before), c.differs) << c.name;
    }
  }
  // A second later, sharing the minutes read before.
  Tile02AreaWell now = before;
  now.samples = ChartSeries(before.samples.finished(), {{at(60 * 1440 + 1), day.back().value}});
  EXPECT_FALSE(now == before) << "the newest second's time";
  now.samples = ChartSeries(before.samples.finished(), {day.back()});
  EXPECT_TRUE(now == before) << "the same second";
  // With the newest time kept apart by the tile, a second later is the same well, and its hover
  // reads the time kept there.
  const auto newestTime = std::make_shared<ChartNewestTime>();
  Tile02AreaWell kept = before;
  kept.newestTime = newestTime;
  Tile02AreaWell later = kept;
  later.samples = ChartSeries(before.samples.finished(), {{at(60 * 1440 + 1), day.back().value}});
  EXPECT_TRUE(later == kept) << "the newest second's time, kept apart";
  later.samples = ChartSeries(before.samples.finished(), {{at(60 * 1440 + 1), 0.9}});
  EXPECT_FALSE(later == kept) << "the newest value, with its time kept apart";
  EXPECT_FALSE(kept == before) << "a well with the newest time kept apart and one without";
  newestTime->setTime(at(60 * 1440 + 7));
  EXPECT_EQ(kept.readout(1440, HistoryRange::day)->moment, ChartHoverReadout::Moment::second(at(60 * 1440 + 7)));
  EXPECT_EQ(kept.readout(1439, HistoryRange::day)->moment, ChartHoverReadout::Moment::minute(at(60 * 1439)));
}

// Over five minutes the samples lie a second apart up to the newest, and a second later every
// time has moved. With the times kept apart by the tile, the same values later are the same well
// (a flat line slides the same), and its hover counts each time back from the newest kept there;
// values that moved, or samples that no longer lie a second apart, make another well.
TEST(LoadAreaTile, TheSameSecondsLaterAreTheSameWellWhileTheTileKeepsTheirTimes) {
  // `values` a second apart up to second `newest`.
  const auto seconds = [](int newest, const Values& values) {
    std::vector<TimedValue> points;
    for (std::size_t i = 0; i < values.size(); ++i) points.push_back({at(newest - int(values.size() - 1 - i)), values[i]});
    return points;
  };
  const Values flatAll(300, 0.25);
  Values valueGone = flatAll;
  valueGone[7] = std::nullopt;
  struct Case {
    const char* name;
    std::vector<TimedValue> later;
    bool same;
  };
  std::vector<TimedValue> gap = seconds(1001, flatAll);
  for (std::size_t i = 0; i < 150; ++i) gap[i].time -= std::chrono::seconds(1);
  Values newestMoved = flatAll, oldestMoved = flatAll;
  newestMoved.back() = 0.9;
  oldestMoved.front() = 0.9;
  const Case cases[] = {
      {"a second later", seconds(1001, flatAll), true},
      {"a minute later", seconds(1060, flatAll), true},
      {"the same second", seconds(1000, flatAll), true},
      {"the newest value moved", seconds(1001, newestMoved), false},
      {"the oldest value moved", seconds(1001, oldestMoved), false},
      {"a value gone in the middle", seconds(1001, valueGone), false},
      {"two seconds apart in the middle", gap, false},
      {"a sample fewer", seconds(1001, Values(299, 0.25)), false}};
  const auto newestTime = std::make_shared<ChartNewestTime>();
  const Tile02AreaWell kept{LiveChartMachine{true, Instant{}}, StatKind::gpuLoad, seconds(1000, flatAll), false, newestTime};
  for (const Case& c : cases) {
    Tile02AreaWell later = kept;
    later.samples = c.later;
    EXPECT_EQ(later == kept, c.same) << c.name;
    later.newestTime = nullptr;
    const Tile02AreaWell everyTimeCounted{kept.machine, kept.kind, kept.samples};
    EXPECT_EQ(later == everyTimeCounted, c.name == std::string("the same second")) << c.name << ", every time counted";
  }
  // The hover of the well kept from second 1000 reads the times of second 1060 where the tile
  // keeps them; the newest time alone kept apart (a long range's running second) moves no other.
  using Moment = ChartHoverReadout::Moment;
  newestTime->setTime(at(1060), true);
  for (const int i : {299, 298, 150, 0})
    EXPECT_EQ(kept.readout(i, HistoryRange::fiveMinutes)->moment, Moment::second(at(1060 - (299 - i)))) << "sample " << i;
  newestTime->setTime(at(1060), false);
  EXPECT_EQ(kept.readout(299, HistoryRange::fiveMinutes)->moment, Moment::second(at(1060)));
  EXPECT_EQ(kept.readout(298, HistoryRange::fiveMinutes)->moment, Moment::second(at(999)));
}

TEST(LoadAreaReadout, TheNewestSampleReadsLiveAndMissingSamplesReadNothing) {
  const Tile02AreaWell well{{}, StatKind::cpuLoad, std::vector<TimedValue>{{at(0), 0.25}, {at(60), std::nullopt}, {at(120), 0.5}}};
  using Moment = ChartHoverReadout::Moment;
  EXPECT_EQ(well.readout(0, HistoryRange::hour), ChartHoverReadout(Moment::minute(at(0)), "25%"));
  EXPECT_EQ(well.readout(2, HistoryRange::hour), ChartHoverReadout(Moment::second(at(120)), "50%"));
  EXPECT_FALSE(well.readout(1, HistoryRange::hour));
  EXPECT_FALSE(well.readout(3, HistoryRange::hour));
  EXPECT_FALSE(well.readout(-1, HistoryRange::hour));
}

// At full load the area covers both guides. Their labels must still stand out from the fill as
// plainly as a label drawn on top of it would (a label under the fill shows only what the fill
// lets through).
TEST(LoadAreaGuides, TheLabelsStayReadableOverAFullArea) {
  std::vector<TimedValue> samples;
  for (int i = 0; i < 61; ++i) samples.push_back({at(i), 1.0});
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  const double scale = 2;
  const QImage image = renderImage(View(Tile02AreaWell{{}, StatKind::cpuLoad, samples}).frame(FixedFrame{.width = 600}),
                                   {.scale = scale, .environment = env});
  ASSERT_FALSE(image.isNull());
  // The heat-coloured line runs along the plot's top at full load, 14 below it and 2.5 wide.
  const auto plot = test_support::PlotInPicture::ofFullChart(image, scale, 14 - 2.5 / 2);
  ASSERT_TRUE(plot);
  const double labelOpacity = Theme::colors(ColorScheme::dark).text3Low.opacity;
  using test_support::GuideLabel;
  for (const GuideLabel& label : {GuideLabel{"100%", 18, 30}, GuideLabel{"50%", 79, 91}})
    EXPECT_GT(plot->guideLabelLift(image, label, labelOpacity), 0.9) << label.text;
}

// A window repaints a chart's newest columns band by band: a band that misses the still now-dot
// or a guide's label (set above its line at row 100, over rows 83.5 to 97) records nothing of
// it; one that reaches it draws it.
TEST(LoadAreaGuides, BandsThatMissTheDotOrALabelDrawNothingOfThem) {
  struct Case {
    const char* what;
    std::function<void(GraphicsContext&)> draw;
    QRectF band;
    bool drawn;
  };
  const auto dot = [](GraphicsContext& cx) { drawStillNowDot(cx, {100, 100}, Color::white(), 4.5, 9.0); };
  const auto label = [](GraphicsContext& cx) { ChartGrid::drawValueLabel(100, "50%", false, cx); };
  const Case cases[] = {
      {"dot", dot, QRectF(90, 0, 26, 30), false},    {"dot", dot, QRectF(90, 75, 26, 30), true},
      {"dot", dot, QRectF(90, 105, 26, 30), true},   {"dot", dot, QRectF(0, 90, 26, 30), false},
      {"label", label, QRectF(0, 0, 26, 30), false}, {"label", label, QRectF(0, 90, 26, 30), true},
      {"label", label, QRectF(0, 60, 26, 30), true}, {"label", label, QRectF(0, 101, 26, 30), false},
  };
  const auto recorded = [](const QRectF& band, const std::function<void(GraphicsContext&)>& draw) {
    QPicture picture;
    QPainter painter(&picture);
    painter.setClipRect(band);
    GraphicsContext context(painter, EnvironmentValues{});
    if (draw) draw(context);
    painter.end();
    return picture.size();
  };
  for (const Case& c : cases)
    EXPECT_EQ(recorded(c.band, c.draw) > recorded(c.band, nullptr), c.drawn) << c.what << " in rows " << c.band.top();
}

TEST(MirroredNetworkPlot, RatesDeflectOnOneFixedSquareRootScale) {
  struct Case {
    double rate, downY, upY;
  };
  for (const Case& c : {Case{10'000'000, 30.5, 79.5}, Case{400'000, 50.1, 59.9}, Case{40'000'000, 6, 104},
                        Case{80'000'000, 6, 104}, Case{0, 55, 55}, Case{-5, 55, 55}}) {
    const auto p = Tile03MirroredNetwork::points({c.rate}, {c.rate}, 590, 110);
    EXPECT_NEAR(p.down[0]->y, c.downY, 1e-9) << c.rate;
    EXPECT_NEAR(p.up[0]->y, c.upY, 1e-9) << c.rate;
  }
  // Each series over its own length; a missing rate is a gap.
  const auto p = Tile03MirroredNetwork::points(Values(61, 1000.0), {std::nullopt, 1000.0}, 590, 110);
  EXPECT_DOUBLE_EQ(p.down.front()->x, -10);
  EXPECT_DOUBLE_EQ(p.down[59]->x, 580);
  EXPECT_FALSE(p.up[0]);
  EXPECT_DOUBLE_EQ(p.up[1]->x, 590);
}

TEST(MirroredNetworkReadout, ShowsEachRateThatIsThereAtTheUploadsTime) {
  const KeptSeries down{std::vector<TimedValue>{{at(0), 2'000'000}, {at(1), std::nullopt}, {at(2), 1000}}};
  const KeptSeries up{std::vector<TimedValue>{{at(0), 500}, {at(1), 250'000}, {at(3), 3000}}};
  using Moment = ChartHoverReadout::Moment;
  EXPECT_EQ(Tile03MirroredNetwork::readout(0, down, up, HistoryRange::hour),
            ChartHoverReadout(Moment::minute(at(0)), {{"Network down", "2.0 MB/s"}, {"Network up", "0.5 KB/s"}}));
  EXPECT_EQ(Tile03MirroredNetwork::readout(1, down, up, HistoryRange::hour),
            ChartHoverReadout(Moment::minute(at(1)), {{"Network up", "250 KB/s"}}));
  // The newest common sample reads live; the upload's time wins.
  EXPECT_EQ(Tile03MirroredNetwork::readout(2, down, up, HistoryRange::hour),
            ChartHoverReadout(Moment::second(at(3)), {{"Network down", "1.0 KB/s"}, {"Network up", "3.0 KB/s"}}));
  EXPECT_FALSE(Tile03MirroredNetwork::readout(3, down, up, HistoryRange::hour));
}

}  // namespace
}  // namespace vorbel
