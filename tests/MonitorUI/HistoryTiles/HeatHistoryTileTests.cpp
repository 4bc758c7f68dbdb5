// The temperature tiles: today against the same wall-clock minutes of yesterday (across
// daylight-saving changes too), the change against yesterday, what a new second redraws, and
// the day's heat ribbon of ten-minute cells with its ticks in local time.
#include "MockSource/MockGenerator.h"
#include "MockSource/MockHistory.h"
#include "MonitorUI/DetailWindow/DetailEnvironment.h"
#include "MonitorUI/EntryChanges.h"
#include "MonitorUI/HistoryTiles/Tile04GhostLine.h"
#include "MonitorUI/HistoryTiles/Tile05HeatRibbon.h"
#include "MonitorUI/MachineFixtures.h"
#include "Platform/Base/CalendarMath.h"
#include "Platform/Base/WallClock.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "ZidedezUzar/Board/MachineInfo.h"
#include "ZidedezUzar/History/HistoryStore.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using Values = std::vector<std::optional<double>>;
using Ghost = Tile04GhostLineModel;
using Ribbon = Tile05HeatRibbonModel;
const HeatThresholds thresholds{194, 212};
const char* const newYork = "America/New_York";

// A wall-clock time in New York.
WallTime local(int year, int month, int day, int hour, int minute, int second = 0) {
  // 2026-03-08 02:00 and 2026-11-01 02:00 are the New York changes; the offset is read back.
  const WallTime guess = WallTime(std::chrono::sys_days(std::chrono::year(year) / month / day).time_since_epoch()) +
                         hours(hour + 5) + minutes(minute) + seconds(second);
  for (int shift : {0, -1, 1}) {
    const WallTime t = guess + hours(shift);
    const CalendarComponents c = calendarComponents(t, newYork);
    if (c.hour == hour && c.minute == minute) return t;
  }
  return guess;
}

MinuteSample minute(WallTime start, std::optional<double> mean) {
  return {start, mean ? std::optional(MinuteStat{*mean, *mean, *mean}) : std::nullopt};
}

TEST(GhostLinePlot, HeightsAndSlotsOfTheWorkedExample) {
  EXPECT_DOUBLE_EQ(Ghost::y(90, 240), 230);
  EXPECT_DOUBLE_EQ(Ghost::y(60, 240), 230);
  EXPECT_DOUBLE_EQ(Ghost::y(157.5, 240), 122);
  EXPECT_DOUBLE_EQ(Ghost::y(225, 240), 14);
  EXPECT_DOUBLE_EQ(Ghost::y(240, 240), 14);
  const ChartPoints p = Ghost::points(Values(121, 150.0), 600, 240);
  EXPECT_DOUBLE_EQ(p[1]->x, 5);
  EXPECT_DOUBLE_EQ(p[120]->x, 600);
  EXPECT_DOUBLE_EQ(Ghost::points({150.0}, 600, 240)[0]->x, 600);
}

TEST(GhostLineModel, TodayFillsItsSlotsAndTheNewestSecondTakesTheLast) {
  const WallTime start = local(2026, 6, 10, 12, 0);
  const Ghost m({minute(start, 150), minute(start + minutes(2), std::nullopt), minute(start + minutes(119), 160),
                 minute(start + minutes(125), 999)},
                {}, {{start + minutes(120) + seconds(20), 171.6}}, newYork);
  EXPECT_EQ(m.axisStart, start);
  EXPECT_EQ(m.today[0], 150);
  EXPECT_FALSE(m.today[2]);
  EXPECT_EQ(m.today[119], 160);
  EXPECT_EQ(m.today[120], 171.6) << "the sample outside the window is dropped; the last slot is live";
  EXPECT_EQ(std::count_if(m.today.begin(), m.today.end(), [](auto v) { return v.has_value(); }), 3);
}

TEST(GhostLineModel, YesterdayIsMatchedByTheWallClockAcrossDaylightSavingChanges) {
  // Spring forward: 02:00-02:59 on 8 March does not exist. Today runs 01:30 to 03:30 on
  // 9 March; yesterday's 01:30 ... 01:59 and 03:00 ... 03:30 line up by clock time.
  {
    const WallTime axis = local(2026, 3, 9, 1, 30);
    std::vector<MinuteSample> yesterday;
    for (WallTime t = local(2026, 3, 8, 1, 30); t <= local(2026, 3, 8, 3, 30); t += minutes(1))
      yesterday.push_back(minute(t, calendarComponents(t, newYork).hour * 100 + calendarComponents(t, newYork).minute));
    const Values slots = Ghost::alignedYesterday(yesterday, axis, newYork);
    EXPECT_EQ(slots[0], 130);     // 01:30 meets 01:30
    EXPECT_EQ(slots[90], 300);    // 03:00 meets 03:00, a day that was 23 hours long
    EXPECT_FALSE(slots[45]) << "02:15 today has no counterpart yesterday";
  }
  // Fall back: 01:00-01:59 happens twice on 1 November. Today's repeated minutes map to their
  // first slot; the later slots of the same clock time stay empty.
  {
    const WallTime axis = local(2026, 11, 1, 0, 30);  // the first 00:30
    std::vector<MinuteSample> yesterday;
    for (WallTime t = local(2026, 10, 31, 0, 30); t <= local(2026, 10, 31, 2, 30); t += minutes(1))
      yesterday.push_back(minute(t, calendarComponents(t, newYork).hour * 100 + calendarComponents(t, newYork).minute));
    const Values slots = Ghost::alignedYesterday(yesterday, axis, newYork);
    EXPECT_EQ(slots[30], 100);  // the first 01:00
    EXPECT_FALSE(slots[90]) << "the second 01:00";
    EXPECT_EQ(slots[30 + 59], 159);
  }
  // A sample without a summary does not take its slot from a later one of the same key.
  const WallTime axis = local(2026, 6, 10, 12, 0);
  const Values slots = Ghost::alignedYesterday(
      {minute(axis - hours(24), std::nullopt), minute(axis - hours(24), 140)}, axis, newYork);
  EXPECT_EQ(slots[0], 140);
}

TEST(GhostLineModel, TheChangeAgainstYesterdayInWholeDisplayDegrees) {
  struct Case {
    std::optional<double> now, yesterdayNow;
    bool anyYesterday;
    TemperatureUnit unit;
    Ghost::Delta delta;
    std::string text;
  };
  using K = Ghost::Delta::Kind;
  const auto F = TemperatureUnit::fahrenheit, C = TemperatureUnit::celsius;
  for (const Case& c : {
           Case{171.6, 168.4, true, F, {K::change, 4}, "+4\u00B0F"},
           Case{171.6, 168.4, true, C, {K::change, 2}, "+2\u00B0C"},
           Case{168.4, 168.2, true, F, {K::change, 0}, "+0\u00B0F"},
           Case{165, 168, true, F, {K::change, -3}, "\u22123\u00B0F"},
           Case{std::nullopt, 168, true, F, {K::nothing}, ""},
           Case{170, std::nullopt, true, F, {K::nothing}, ""},
           Case{170, std::nullopt, false, F, {K::noYesterdayData}, ""},
       }) {
    const WallTime start = local(2026, 6, 10, 12, 0);
    Ghost m({}, {}, {}, newYork);
    m.yesterday = Values(121);
    if (c.anyYesterday) m.yesterday[10] = 150;
    m.yesterday[120] = c.yesterdayNow;
    (void)start;
    EXPECT_EQ(m.delta(c.now, c.unit), c.delta);
    if (c.delta.kind == K::change) {
      EXPECT_EQ(Tile04GhostLine::deltaText(c.delta.degrees, c.unit), c.text);
    }
  }
}

TEST(GhostLineModel, GuidesSpokenValueAndReadout) {
  EXPECT_EQ(Ghost::guides(thresholds, TemperatureUnit::fahrenheit),
            (std::vector<Ghost::Guide>{{194, "Warm 194\u00B0F"}, {212, "Hot 212\u00B0F"}}));
  EXPECT_EQ(Ghost::guides(thresholds, TemperatureUnit::celsius)[1].label, "Hot 100\u00B0C");
  Ghost m({}, {}, {}, newYork);
  m.today[120] = 200;
  m.yesterday[120] = 197;
  EXPECT_EQ(m.spokenValue(thresholds, true, TemperatureUnit::fahrenheit), "200\u00B0F now, warm, +3\u00B0F vs yesterday");
  EXPECT_EQ(m.spokenValue(thresholds, false, TemperatureUnit::fahrenheit), "200\u00B0F now, +3\u00B0F vs yesterday");
  m.today[120].reset();
  m.yesterday = Values(121);
  EXPECT_EQ(m.spokenValue(thresholds, true, TemperatureUnit::fahrenheit), "No reading now, no data from yesterday yet");
  m.today[5] = 150;
  const auto readout = m.readout(5, TemperatureUnit::fahrenheit);
  ASSERT_TRUE(readout);
  EXPECT_EQ(readout->values, (std::vector<ChartHoverReadout::Value>{{"Today", "150\u00B0F"}}));
  EXPECT_FALSE(m.readout(6, TemperatureUnit::fahrenheit));
}

// Between minutes, a new second moves only the running minute's point: the tile draws the
// columns around it again, not its whole plot (yesterday's dashed line above all).
TEST(GhostLineTile, ANewSecondRedrawsOnlyTheColumnsOfTheRunningMinute) {
  FakeWallClock clock(MockHistory::referenceDate() - hours(26));
  auto store = std::make_shared<HistoryStore>(MachineID::thisMac(), std::nullopt, [&] { return clock.now(); },
                                              HistoryStore::dayBeforeIn(MockHistory::timeZone()));
  MockGenerator generator(MachineID::thisMac(), false, MockHistory::standardSeed);
  MachineEntry entry{MachineInfo::demo(), MachineStatus::live, std::nullopt, Instant{}};
  const auto step = [&](seconds by) {
    clock.advance(by);
    entry.snapshot = generator.next(clock.now());
    store->record(*entry.snapshot);
  };
  while (clock.now() < MockHistory::referenceDate()) step(minutes(1));
  step(seconds(1));
  EnvironmentValues env;
  env.timeZone = MockHistory::timeZone();
  env.set<WallClockKey>(&clock);
  ViewGraph graph(env);
  const Size size{900, 400};
  for (int settle = 0; settle < 2; ++settle) {  // the first showing, then what it set in motion
    graph.update(View(Tile04GhostLine(entry, store)));
    graph.layout(size);
  }
  graph.takeDamage();
  step(seconds(1));
  graph.update(View(Tile04GhostLine(entry, store)));
  graph.layout(size);
  const std::vector<Rect> damaged = graph.takeDamagedAreas();
  ASSERT_FALSE(damaged.empty());
  for (const Rect& area : damaged) EXPECT_LT(area.width(), 100) << area.minX() << " " << area.minY();
}

// The temperature tiles read their lines and cells from the history: of the machine they show
// whether there is one, its chip's thresholds, whether it has the sensor and (the two hours'
// column, when the history has no newest slot) the live snapshot's temperature; a newer sample
// reads the history again. The rest of the snapshot leaves them equal.
TEST(TemperatureTiles, DifferOnlyWithWhatTheyShow) {
  MetricsSnapshot settled = test_support::snapshotAt(0);
  settled.processes = ProcessStats{.topByCPU = {ProcessUsage{.pid = 1, .name = "a", .cpuPercent = 5}}};
  settled.temperatures = TemperatureStats{.cpuDieF = 140};
  struct Case {
    test_support::EntryChange change;
    bool ribbonDiffers;  // the ghost line's answer is the change's own
  };
  const std::vector<Case> cases{
      {{"another app on top", [](auto& e) { e->snapshot.edit().processes->topByCPU[0].name = "b"; }, false}, false},
      {{"memory read anew", [](auto& e) { e->snapshot.edit().memory = MemoryStats{.totalBytes = 8, .usedBytes = 4}; }, false}, false},
      {{"the GPU's temperature", [](auto& e) { e->snapshot.edit().temperatures->gpuDieF = 150; }, false}, false},
      {{"the CPU's temperature", [](auto& e) { e->snapshot.edit().temperatures->cpuDieF = 150; }, true}, false},
      {{"no temperature sensor", [](auto& e) { e->snapshot.edit().temperatures.reset(); }, true}, true},
      {{"another chip's thresholds", [](auto& e) { e->info.chip.cpuTempF.hotAt += 10; }, true}, true},
      {{"a newer sample", [](auto& e) { e->lastHeardAt = *e->lastHeardAt + seconds(1); }, true}, true},
      {{"no longer live", [](auto& e) { e->status = MachineStatus::offline; }, true}, true},
      {{"no machine", [](auto& e) { e.reset(); }, true}, true}};
  std::vector<test_support::EntryChange> ghost, ribbon;
  for (const Case& c : cases) {
    ghost.push_back(c.change);
    ribbon.push_back({c.change.name, c.change.change, c.ribbonDiffers});
  }
  const std::optional<MachineEntry> entry = test_support::liveEntry(settled);
  test_support::expectDiffersOnlyWithWhatItShows(entry, ghost, [](const auto& e) { return Tile04GhostLine(e, nullptr); }, "ghost line: ");
  test_support::expectDiffersOnlyWithWhatItShows(entry, ribbon, [](const auto& e) { return Tile05HeatRibbon(e, nullptr); }, "heat ribbon: ");
}

TEST(HeatRibbonModel, CellsFollowLocalTenMinuteMarks) {
  const WallTime end = local(2026, 6, 10, 14, 23, 40);
  const std::vector<TimedValue> seconds{{end - std::chrono::seconds(1), std::nullopt}, {end, std::nullopt}};
  const auto m = Ribbon::build({}, seconds, newYork, thresholds);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->start, local(2026, 6, 9, 14, 30));
  EXPECT_DOUBLE_EQ(m->newestElapsed, 220.0 / 600);
  EXPECT_EQ(m->ticks, (std::vector<Ribbon::Tick>{{"6 PM", 3.5 / 24}, {"6 AM", 15.5 / 24}, {"Noon", 21.5 / 24}}));
  EXPECT_EQ(m->temperatures, Values(144));
  EXPECT_FALSE(m->hottest());
  // In a zone 5 h 30 min ahead of GMT the marks are local ones too.
  const WallTime kolkata = WallTime(std::chrono::sys_days(std::chrono::year(2026) / 6 / 10).time_since_epoch()) +
                           hours(8) + minutes(53) + std::chrono::seconds(40);  // 14:23:40 local
  const auto k = Ribbon::build({}, {{kolkata, std::nullopt}}, "Asia/Kolkata", thresholds);
  EXPECT_EQ(calendarComponents(k->start + hours(24) - minutes(10), "Asia/Kolkata").minute, 20);
  EXPECT_FALSE(Ribbon::build({}, {}, newYork, thresholds));
}

TEST(HeatRibbonModel, EachCellHoldsItsHottestMinuteAndTheOpenMinuteMayRaiseIt) {
  const WallTime cell = local(2026, 6, 10, 14, 0);
  const std::vector<MinuteSample> minutes{minute(cell + std::chrono::minutes(5), 190),
                                          minute(cell + std::chrono::minutes(8), 188)};
  const auto withOpen = [&](double mean) {
    const WallTime now = cell + std::chrono::minutes(9) + std::chrono::seconds(30);
    return Ribbon::build(minutes, {{now - std::chrono::seconds(10), mean - 1}, {now, mean + 1}}, newYork, thresholds);
  };
  EXPECT_EQ(withOpen(195)->temperatures.back(), 195);
  EXPECT_EQ(withOpen(185)->temperatures.back(), 190);
  EXPECT_EQ(withOpen(185)->hottest(), 190);
  const auto readout = withOpen(185)->readout(143);
  ASSERT_TRUE(readout);
  EXPECT_EQ(readout->moment, ChartHoverReadout::Moment::span(cell, 600));
  EXPECT_EQ(readout->values, (std::vector<ChartHoverReadout::Value>{{"Hottest", "190\u00B0F"}}));
  EXPECT_FALSE(withOpen(185)->readout(0)) << "a missing cell reads nothing";
}

TEST(HeatRibbonModel, CellHeightsGrowWithHeatPastTheFlatPart) {
  Ribbon m;
  m.limits = thresholds;
  m.temperatures = {150, 194, 224, 260, std::nullopt};
  const auto cells = m.cells();
  EXPECT_DOUBLE_EQ(cells[0]->height, 10);
  EXPECT_NEAR(cells[1]->height, 10 + 30 * 0.1 / 0.55, 1e-9);
  EXPECT_DOUBLE_EQ(cells[2]->height, 40);
  EXPECT_DOUBLE_EQ(cells[3]->height, 40);
  EXPECT_FALSE(cells[4]);
  // A start exactly on 18:00 puts its tick on the left edge.
  EXPECT_EQ(Ribbon::ticksFrom(local(2026, 6, 9, 18, 0), newYork).front(), (Ribbon::Tick{"6 PM", 0}));
}

}  // namespace
}  // namespace vorbel
