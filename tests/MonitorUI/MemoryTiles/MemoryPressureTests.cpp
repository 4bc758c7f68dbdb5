// The memory-pressure pieces: a machine's reading, the level looks, the band's layout, colour
// spans and guide labels, and the gauge's geometry and animated hand on a fake clock.
#include "MonitorUI/MemoryTiles/Tile21MemoryPressureBand.h"
#include "MonitorUI/MemoryTiles/Tile21MemoryPressureGauge.h"
#include "MonitorUI/MemoryTiles/Tile21PressureLayout.h"
#include "MonitorUI/MemoryTiles/Tile21Reading.h"
#include "MonitorUI/MemoryTiles/Tile21SeriesCanvas.h"
#include "MonitorUI/MemoryTiles/Tile25MemoryTimeline.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/Rendering.h"
#include "ZidedezUzar/History/HistoryStore.h"

#include "../Charts/LabelOverFill.h"
#include "../EntryChanges.h"
#include "../MachineFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace vorbel {
namespace {

using namespace test_support;
using namespace std::chrono_literals;
// Looks are made for a colour scheme, so the expected ones are built with the same scheme as the
// readings they are compared with.
constexpr ColorScheme dark = ColorScheme::dark;

// nullopt memory gives a machine that reports but has no memory figures, which is a different
// input from having no machine at all.
MachineEntry withMemory(std::optional<MemoryStats> memory, MachineStatus status = MachineStatus::live) {
  MetricsSnapshot s = snapshotAt(0);
  s.memory = memory;
  return entryOf(status, s);
}

TEST(MemoryPressureReading, MissingAndOfflineMachinesReadNothing) {
  // The snapshot still carries a pressure of 0.4. Offline must win over it, or the tile would show
  // an old figure as if it were current.
  const Tile21Reading offline(withMemory(MemoryStats{.pressure = 0.4}, MachineStatus::offline), dark);
  EXPECT_EQ(offline.percent, std::nullopt);
  EXPECT_EQ(offline.style, StateStyle::offline(dark));
  EXPECT_EQ(offline.usedText, "\u2013");
  EXPECT_EQ(offline.accessibilityText(), "Memory pressure no reading, Offline");
  EXPECT_EQ(Tile21Reading(withMemory(MemoryStats{}, MachineStatus::notSetUp), dark).style, StateStyle::offline(dark));

  // No machine and a live machine without memory figures end in the same look, which is not the
  // offline one: its word is a dash.
  for (const Tile21Reading& r : {Tile21Reading(std::nullopt, dark), Tile21Reading(withMemory(std::nullopt), dark)}) {
    EXPECT_EQ(r.percent, std::nullopt);
    EXPECT_EQ(r.style, StateStyle::noReading(dark));
    EXPECT_EQ(r.accessibilityText(), "Memory pressure no reading, \u2013");
  }
}

TEST(MemoryPressureReading, PercentIsClampedAndUnusableValuesAreMissing) {
  // Finite values a little out of range are clamped, 1.3 to 100 and -0.1 to 0. NaN, infinity and
  // an absurd 2e12 count as no reading, since clamping them would show a full gauge for garbage.
  const std::pair<double, std::optional<double>> cases[] = {
      {0.42, 42}, {1.3, 100}, {-0.1, 0}, {NAN, std::nullopt}, {INFINITY, std::nullopt}, {2e12, std::nullopt}};
  for (const auto& [pressure, percent] : cases) {
    EXPECT_EQ(Tile21Reading(withMemory(MemoryStats{.pressure = pressure}), dark).percent, percent) << pressure;
  }
  // 17179869184 bytes are 16 * 2^30, and 5600000000 / 2^30 is about 5.215, shown as 5.2. The
  // spoken percent is a whole number: 42.4 becomes 42.
  const Tile21Reading r(withMemory(MemoryStats{.pressureLevel = MemoryPressureLevel::normal,
                                               .pressure = 0.424,
                                               .totalBytes = 17179869184,
                                               .usedBytes = 5600000000}),
                        dark);
  EXPECT_EQ(r.usedText, "5.2 of 16 GB used");
  EXPECT_EQ(r.accessibilityText(), "Memory pressure 42 percent, Normal");
}

TEST(MemoryPressureReading, LevelsAndHistoryLevelsTakeTheirLooks) {
  const StateStyle normal = Tile21Reading::pressureStyle(MemoryPressureLevel::normal, dark);
  EXPECT_EQ(normal.word, "Normal");
  EXPECT_EQ(normal.color, StateStyle::calm(dark).color);
  EXPECT_FALSE(normal.namesCause);
  EXPECT_EQ(normal.shortWord, std::nullopt);
  EXPECT_EQ(Tile21Reading::pressureStyle(MemoryPressureLevel::warn, dark).word, "Tight");
  EXPECT_EQ(Tile21Reading::pressureStyle(std::nullopt, dark), StateStyle::noReading(dark));

  // History holds levels as numbers that may fall between two levels, and the nearest whole one
  // decides: 0.4 goes to 0, normal, and 1.6 to 2, critical. Beyond 2, or with NaN or nothing
  // stored, there is no word.
  const std::pair<std::optional<double>, std::optional<std::string>> history[] = {
      {0.4, "Normal"}, {1.6, "Critical"}, {2.0, "Critical"}, {3.0, std::nullopt}, {NAN, std::nullopt}, {std::nullopt, std::nullopt}};
  for (const auto& [level, word] : history) EXPECT_EQ(Tile21Reading::historyStyle(level, dark).word, word);
}

TEST(MemoryPressureLayout, SlotsSitAtTheEdgesOrOneStepLeftOfThePlot) {
  const StateStyle n = Tile21Reading::pressureStyle(MemoryPressureLevel::normal, dark);
  // The formula leaves 8 free above full pressure and 6 below zero, which is where the 114 comes
  // from: 8 + 100 + 6.
  const Size plot{100, 114};  // y(v) = 108 - 100 v
  // A lone value sits at the right edge, the place of the newest one: x = 100, y = 108 - 50 = 58.
  // Its span still covers the full width and runs 8 past the plot. The third argument is how far
  // the current step has moved, with 1 for finished.
  const Tile21PressureLayout one({0.5}, {n}, 1, plot);
  ASSERT_EQ(one.points.size(), 1u);
  EXPECT_EQ(one.points[0], (Point{100, 58}));
  ASSERT_EQ(one.spans.size(), 1u);
  EXPECT_EQ(one.spans[0].minX, 0);
  EXPECT_EQ(one.spans[0].maxX, 108);

  const Tile21PressureLayout two({0, 1}, {n, n}, 1, plot);
  EXPECT_EQ(two.points[0], (Point{0, 108}));
  EXPECT_EQ(two.points[1], (Point{100, 8}));

  // From here on the oldest slot lies one step outside the plot, so that the line enters from
  // beyond the left edge. Five values leave three steps across 100: x = -33.3, 0, 33.3, 66.7 and
  // 100. `now` is the newest point, y = 108 - 80 = 28.
  const Tile21PressureLayout five({0.1, std::nullopt, 0.3, 0.4, 0.8}, {n, n, n, n, n}, 1, plot);
  EXPECT_NEAR(five.points[0]->x, -100.0 / 3, 1e-9);
  EXPECT_EQ(five.points[1], std::nullopt);  // a gap, but its slot still belongs to the span
  EXPECT_NEAR(five.spans[0].minX, -100.0 / 3, 1e-9);
  EXPECT_EQ(five.now, (Point{100, 28}));

  // Mid-step the newest value eases from the one before.
  const Tile21PressureLayout mid({0.1, 0.2, 0.4, 0.8}, {n, n, n, n}, 0.5, plot);
  // Halfway through the step the value is halfway from 0.4 to 0.8, so 0.6 and y = 48.
  EXPECT_NEAR(mid.now->y, 108 - 100 * 0.6, 1e-9);
  EXPECT_TRUE(Tile21PressureLayout({}, {}, 1, plot) == Tile21PressureLayout::empty());
}

TEST(MemoryPressureLayout, SpansSplitMidwayBetweenSlotsOfDifferentLevels) {
  const StateStyle n = Tile21Reading::pressureStyle(MemoryPressureLevel::normal, dark);
  const StateStyle t = Tile21Reading::pressureStyle(MemoryPressureLevel::warn, dark);
  // The level changes between 10 and 20 and again between 30 and 40, so the edges fall at 15 and
  // 35. The outer spans stretch to the given bounds, -10 and 48, instead of ending at the first
  // and last slot.
  const auto spans = Tile21PressureLayout::spansOf({0, 10, 20, 30, 40}, {n, n, t, t, n}, -10, 48);
  const std::vector<Tile21PressureSpan> expected{{-10, 15, n}, {15, 35, t}, {35, 48, n}};
  EXPECT_EQ(spans, expected);
  EXPECT_TRUE(Tile21PressureLayout::spansOf({}, {}, 0, 10).empty());

  // Each span with a width gives two stops, at its start and its end, placed as shares of the full
  // width: 0, 0.5, 0.5 and 1. Two stops at one place are what make a hard edge in a gradient.
  const auto stops = Tile21SeriesCanvas::stops({{0, 50, n}, {50, 50, t}, {50, 100, n}}, 0.5);
  ASSERT_EQ(stops.size(), 4u);  // the zero-width span adds none
  EXPECT_EQ(stops[1].location, 0.5);
  EXPECT_EQ(stops[2].location, 0.5);
  EXPECT_EQ(stops[0].color, n.color.withOpacity(0.5));
  // Spans with no width in total give no stops, as there is nothing to divide the places by.
  EXPECT_TRUE(Tile21SeriesCanvas::stops({{10, 10, n}}, 1).empty());
}

TEST(MemoryPressureLayout, NeighbouringSpansMeetInAHardEdgeWhenDrawn) {
  const StateStyle n = Tile21Reading::pressureStyle(MemoryPressureLevel::normal, dark);
  const StateStyle c = Tile21Reading::pressureStyle(MemoryPressureLevel::critical, dark);
  const std::vector<Tile21PressureSpan> spans{{0, 50, n}, {50, 60, c}, {60, 100, n}};
  const ChartPoints line{Point{0, 5}, Point{100, 5}};
  const View band = Canvas([&](GraphicsContext& g, Size) { Tile21SeriesCanvas::drawBand(line, spans, g, 10); });
  // At scale 1 a pixel is a point, so the columns read below are the spans' own x values. Row 8
  // lies below the line at 5, inside the band.
  RenderOptions options{.scale = 1, .size = Size{100, 10}};
  options.environment.colorScheme = dark;
  const QImage image = renderImage(band, options);
  // Column 45 is close to the edge at 50 and column 5 is far from it. A gradient that blended
  // across the edge would make the two differ.
  EXPECT_EQ(image.pixelColor(45, 8), image.pixelColor(5, 8));   // no blend into the critical span
  EXPECT_NE(image.pixelColor(52, 8), image.pixelColor(48, 8));
  EXPECT_EQ(image.pixelColor(62, 8), image.pixelColor(95, 8));
}

TEST(MemoryPressureGauge, PercentsMapOntoTheHalfCircle) {
  // The points come from sines and cosines, so they are compared with a small tolerance.
  const auto near = [](Point a, Point b) { return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6; };
  // The centre is (150, 150). With radius 118, 0 % is at 150 - 118 = 32 on the left, 50 % at the
  // top and 100 % at 268 on the right. NaN goes to the 0 end and 250 stops at the 100 end, so a
  // bad value cannot put the hand off the arc.
  EXPECT_TRUE(near(Tile21Gauge::point(0, 118), {32, 150}));
  EXPECT_TRUE(near(Tile21Gauge::point(50, 118), {150, 32}));
  EXPECT_TRUE(near(Tile21Gauge::point(100, 118), {268, 150}));
  EXPECT_TRUE(near(Tile21Gauge::point(NAN, 118), {32, 150}));
  EXPECT_TRUE(near(Tile21Gauge::point(250, 118), {268, 150}));
  EXPECT_TRUE(near(Tile21Gauge::point(50, 146), {150, 4}));  // the 50 % label
  const Rect arc = tile21GaugeArc(0, 100, 118).boundingRect();
  // Swept the wrong way round, the arc would have the same end points but reach down to 150 + 118
  // = 268.
  EXPECT_NEAR(arc.minY(), 32, 1);  // over the top, not under the centre
  EXPECT_NEAR(arc.maxY(), 150, 1e-6);
}

// Attaches the hand's layers to an engine that runs on the fake clock, so an animation moves only
// when a test advances the time. The attaching happens in the constructor body, after the members
// are built.
class GaugeHandTest : public ::testing::Test {
 protected:
  GaugeHandTest() { hand.layer().makeRoot(&engine); }
  // `presentation` is what is on screen at the clock's present time, while `model` already holds
  // the target. Reading the model here would hide the whole animation from the tests.
  double end() const { return hand.arc().presentation().strokeEnd; }
  double angle() const { return hand.knob().presentation().transform.rotationZ; }
  const Color calm = StateStyle::calm(dark).color, hot = StateStyle::hot(dark).color;

  // The order matters: the engine refers to the clock, and the hand's layer is given the engine.
  // Members are destroyed in reverse, so the hand goes first and the clock last.
  FakeClock clock;
  LayerEngine engine{clock};
  Tile21GaugeHandView hand;
};

TEST_F(GaugeHandTest, FirstReadingJumpsAndLaterOnesTurnFromTheScreen) {
  EXPECT_TRUE(hand.arc().model().hidden);
  hand.show(40, calm);
  EXPECT_FALSE(hand.arc().model().hidden);
  // There is no earlier position to turn from, so the first reading is shown at once: 40 % is 0.4
  // of the arc and 0.4 of a half turn for the knob.
  EXPECT_FALSE(hand.arc().hasAnimations());
  EXPECT_NEAR(end(), 0.4, 1e-9);
  EXPECT_NEAR(angle(), 0.4 * M_PI, 1e-9);

  hand.show(80, calm);
  ASSERT_NE(hand.arc().animation("strokeEnd"), nullptr);
  EXPECT_EQ(hand.arc().animation("strokeEnd")->duration, Tile21GaugeHandView::duration);
  EXPECT_EQ(hand.arc().animation("strokeEnd")->frameRateRange, kLiveFrameRates);
  clock.advance(150ms);
  const double midway = end();
  // 0.6 is the halfway mark between 0.4 and 0.8, so the hand must be past it but not yet there.
  EXPECT_GT(midway, 0.6);  // the curve starts fast
  EXPECT_LT(midway, 0.8);

  hand.show(20, hot);  // a new sample mid-flight starts where the hand is
  // Read without advancing the clock. Starting from the old target, 0.8, would make the hand jump.
  EXPECT_NEAR(end(), midway, 1e-6);
  // Counted from the latest `show`, which began a new run; by now it has ended.
  clock.advance(450ms);
  EXPECT_NEAR(end(), 0.2, 1e-9);
  EXPECT_NEAR(angle(), 0.2 * M_PI, 1e-9);
}

TEST_F(GaugeHandTest, SameValuesAnimateNothingAndEndsKeepASliver) {
  hand.show(0, calm);
  // The arc keeps 0.005 of its length at 0 % so that something stays visible, while the knob's
  // angle is left at a true 0.
  EXPECT_NEAR(end(), 0.005, 1e-12);
  EXPECT_EQ(angle(), 0);
  hand.show(0, hot);  // a colour change alone applies at once
  EXPECT_FALSE(hand.arc().hasAnimations());
  EXPECT_EQ(hand.arc().model().strokeColor, hot);
  hand.show(150, hot);
  clock.advance(1s);
  // 150 is clamped to 100 before it reaches the hand: the full arc and a half turn.
  EXPECT_EQ(end(), 1);
  EXPECT_NEAR(angle(), M_PI, 1e-12);

  hand.show(std::nullopt, hot);  // no reading hides the hand; the next reading jumps
  EXPECT_TRUE(hand.knob().model().hidden);
  hand.show(30, hot);
  // The clock has not moved since `show`, so being at 0.3 already proves that the hand jumped.
  EXPECT_NEAR(end(), 0.3, 1e-9);
}

// The detail window builds the memory tiles again with every sample and compares them with the
// ones before: readings they do not show (the process lists, the GPU) leave them equal, while
// what they show makes them differ.
TEST(MemoryTiles, DifferOnlyWithWhatTheyShow) {
  using namespace std::chrono_literals;
  MetricsSnapshot settled = test_support::snapshotAt(0);
  settled.memory = MemoryStats{.pressureLevel = MemoryPressureLevel::normal, .pressure = 0.4, .totalBytes = 16, .usedBytes = 8};
  // The list needs one entry, since the first change below renames `topByCPU[0]`.
  settled.processes = ProcessStats{.topByCPU = {ProcessUsage{.pid = 1, .name = "a", .cpuPercent = 5}}};
  // The flag says whether the tile has to differ after the change. A newer sample alone does count
  // here, because the tiles compare when the machine was last heard. Their wells, tested next, are
  // stricter.
  const std::vector<test_support::EntryChange> changes{
      {"another app on top", [](auto& e) { e->snapshot.edit().processes->topByCPU[0].name = "b"; }, false},
      {"the GPU read anew", [](auto& e) { e->snapshot.edit().gpu = GPUStats{.load = 0.5}; }, false},
      {"more memory used", [](auto& e) { e->snapshot.edit().memory->usedBytes = 9; }, true},
      {"a pressure level", [](auto& e) { e->snapshot.edit().memory->pressureLevel = MemoryPressureLevel::warn; }, true},
      {"memory no longer read", [](auto& e) { e->snapshot.edit().memory.reset(); }, true},
      {"a newer sample", [](auto& e) { e->lastHeardAt = *e->lastHeardAt + 1s; }, true},
      {"offline", [](auto& e) { e->status = MachineStatus::offline; }, true},
      {"no machine", [](auto& e) { e.reset(); }, true}};
  const std::optional<MachineEntry> live = test_support::liveEntry(settled);
  test_support::expectDiffersOnlyWithWhatItShows(
      live, changes, [](const auto& entry) { return Tile21MemoryPressureBand(entry, nullptr); }, "band: ");
  test_support::expectDiffersOnlyWithWhatItShows(
      live, changes, [](const auto& entry) { return Tile25MemoryTimeline(entry, nullptr); }, "timeline: ");
}

// The wells the band and the timeline make of a machine hold only what they draw: over a day a
// newer sample alone leaves both as they were (the band slides with it only over five minutes,
// and the timeline's dot needs the time only to glide to a new point), and so do readings a well
// does not draw; each reading it draws makes it differ.
TEST(MemoryTileWells, DifferOnlyWithWhatTheyDraw) {
  MetricsSnapshot settled = test_support::snapshotAt(0);
  // Byte counts of 16 and 8 are enough, as only equality is tested. The cached bytes are set so
  // that a change to them can be shown to have no effect.
  settled.memory = MemoryStats{.pressureLevel = MemoryPressureLevel::normal, .pressure = 0.4, .totalBytes = 16, .usedBytes = 8,
                               .cachedBytes = 2};
  const std::optional<MachineEntry> live = test_support::liveEntry(settled);
  // One expected answer for each of the three wells compared: the band over a day, the band over
  // five minutes, and the timeline.
  struct Change {
    const char* name;
    std::function<void(std::optional<MachineEntry>&)> change;
    bool bandOverADay, bandOverFiveMinutes, timeline;
  };
  // The return type is spelled out because a plain lambda would return a copy, and the changes
  // below would then be lost.
  const auto memory = [](std::optional<MachineEntry>& e) -> MemoryStats& { return *e->snapshot.edit().memory; };
  // Pressure belongs to the band alone, used and total bytes to the timeline alone, and the level
  // to both, so a mix-up of the wells shows in these rows. The cache is drawn by neither.
  const std::vector<Change> changes{
      {"a newer sample", [](auto& e) { e->lastHeardAt = *e->lastHeardAt + 1s; }, false, true, false},
      {"the cache read anew", [&](auto& e) { memory(e).cachedBytes = 3; }, false, false, false},
      {"the pressure", [&](auto& e) { memory(e).pressure = 0.7; }, true, true, false},
      {"the pressure level", [&](auto& e) { memory(e).pressureLevel = MemoryPressureLevel::critical; }, true, true, true},
      {"more memory used", [&](auto& e) { memory(e).usedBytes = 9; }, false, false, true},
      {"more memory installed", [&](auto& e) { memory(e).totalBytes = 32; }, false, false, true},
      {"no longer live", [](auto& e) { e->status = MachineStatus::waiting; }, true, true, true},
      {"offline", [](auto& e) { e->status = MachineStatus::offline; }, true, true, true},
      {"no machine", [](auto& e) { e.reset(); }, true, true, true}};
  const auto band = [](HistoryRange range) {
    // The range is captured by value, as this lambda is called after the outer one has returned.
    return [range](const std::optional<MachineEntry>& e) {
      return Tile21PressureBandWell{Tile21MemoryPressureBand::shownAt(MemoryTileMachine::of(e), range), nullptr};
    };
  };
  const auto timeline = [](const std::optional<MachineEntry>& e) {
    return Tile25TimelineWell{Tile25TimelineWell::shown(MemoryTileMachine::of(e)), nullptr};
  };
  for (const Change& c : changes) {
    // Builds the well before and after the change. The entry starts from `live` on each call,
    // because the change works in place. Negating == tests the very operator that decides whether
    // two wells are the same.
    const auto differs = [&](const auto& make) {
      std::optional<MachineEntry> entry = live;
      const auto before = make(entry);
      c.change(entry);
      return !(make(entry) == before);
    };
    EXPECT_EQ(differs(band(HistoryRange::day)), c.bandOverADay) << "band over a day: " << c.name;
    EXPECT_EQ(differs(band(HistoryRange::fiveMinutes)), c.bandOverFiveMinutes) << "band over five minutes: " << c.name;
    EXPECT_EQ(differs(timeline), c.timeline) << "timeline: " << c.name;
  }
}

// The band's series differ in any point they chart; the newest point's time counts only where no
// holder keeps it apart for the hover, which then reads it there.
TEST(MemoryPressureBand, SeriesDifferInAnyPointButTheNewestTimeKeptApart) {
  const auto newestTime = std::make_shared<ChartNewestTime>();
  // The empty braces are the styles, filled in on the next line with one per value. The cases
  // below change the first of them, so the list must not stay empty.
  Tile21BandSeries before{HistoryRange::day, {0.2, 0.4, 0.5}, {}, {sampleTime(0), sampleTime(60), sampleTime(90)}, newestTime};
  for (double level : {0.0, 0.0, 1.0}) before.styles.push_back(Tile21Reading::historyStyle(level, dark));
  struct Case {
    const char* name;
    std::function<void(Tile21BandSeries&)> change;
    bool differs;
  };
  const std::vector<Case> cases{
      {"the newest time, kept apart", [](auto& s) { s.times.back() = sampleTime(91); }, false},
      {"the newest time, none kept apart",
       [](auto& s) {
         s.newestTime = nullptr;
         s.times.back() = sampleTime(91);
       },
       true},
      {"another holder", [](auto& s) { s.newestTime = std::make_shared<ChartNewestTime>(); }, true},
      {"an older time", [](auto& s) { s.times.front() = sampleTime(-60); }, true},
      {"the newest value", [](auto& s) { s.values.back() = 0.6; }, true},
      {"an older value", [](auto& s) { s.values.front().reset(); }, true},
      {"a level", [](auto& s) { s.styles.front() = Tile21Reading::historyStyle(2.0, dark); }, true},
      {"the range", [](auto& s) { s.range = HistoryRange::hour; }, true}};
  for (const Case& c : cases) {
    // The copy shares the holder with `before`, so the holder itself compares equal unless a case
    // replaces or drops it.
    Tile21BandSeries now = before;
    c.change(now);
    EXPECT_EQ(!(now == before), c.differs) << c.name;
  }
  // Changes the holder behind the series, whose own list still says 90 for the newest point.
  // Reading 97 shows that the holder wins; the points before it keep their listed times.
  newestTime->setTime(sampleTime(97));
  EXPECT_EQ(before.timeAt(2), sampleTime(97)) << "the newest point reads the time kept apart";
  EXPECT_EQ(before.timeAt(1), sampleTime(60));
  EXPECT_EQ(Tile21MemoryPressureBand::hoverReadout(2, &before)->moment, ChartHoverReadout::Moment::second(sampleTime(97)));
}

// Five minutes of full, critical pressure fill the band over both guides. Their labels must still
// stand out from the fill as plainly as labels drawn on top of it would.
TEST(MemoryPressureBand, TheGuideLabelsStayReadableOverAFullBand) {
  WallTime now = sampleTime(0);
  // The store asks for the time through the lambda, which refers to `now`. The loop moves `now` on
  // with each sample, so the store's clock and the samples' timestamps agree.
  HistoryStore history(MachineID::thisMac(), std::nullopt, [&now] { return now; }, HistoryStore::dayBeforeIn(""));
  // 301 samples, as both ends count: seconds 0 to 300 cover the five minutes without a gap at
  // either side.
  for (int i = 0; i <= 300; ++i, now += 1s) {
    MetricsSnapshot s = snapshotAt(i);
    s.memory = MemoryStats{.pressureLevel = MemoryPressureLevel::critical, .pressure = 1.0};
    history.record(s);
  }
  // The deleter does nothing because `history` lives on the stack. It is declared before the
  // pointer and so outlives it.
  const auto store = std::shared_ptr<const HistoryStore>(&history, [](const HistoryStore*) {});
  EnvironmentValues env;
  env.colorScheme = dark;
  const double scale = 2;
  // No machine is passed, so the band has to be drawn from the history alone.
  const QImage image = renderImage(View(Tile21MemoryPressureBand{std::nullopt, store}).frame(FixedFrame{.width = 720}),
                                   {.scale = scale, .environment = env});
  ASSERT_FALSE(image.isNull());
  // At full pressure the band's colour starts 8 below the plot's top.
  const auto plot = PlotInPicture::ofFullChart(image, scale, 8);
  ASSERT_TRUE(plot);
  const double labelOpacity = Theme::colors(dark).text3Low.opacity;
  // The two numbers are the rows, below the plot's top, in which each label lies. They follow the
  // layout: if a guide or its label moves, they must move with it.
  for (const GuideLabel& label : {GuideLabel{"80%", 28, 39}, GuideLabel{"50%", 81, 92}})
    EXPECT_GT(plot->guideLabelLift(image, label, labelOpacity), 0.9) << label.text;
}

// An hour with all of the memory in use: the band reaches the machine's total, and the total's
// label under its line stays readable over it.
TEST(MemoryTimeline, TheTotalLabelStaysReadableOverAFullBand) {
  // 48 * 2^30 bytes, which the label under the total's line writes as "48 GB".
  constexpr std::uint64_t total = 48ull << 30;
  const MemoryStats full{.pressureLevel = MemoryPressureLevel::warn, .pressure = 0.7, .totalBytes = total,
                         .usedBytes = total};
  WallTime now = sampleTime(0);
  HistoryStore history(MachineID::thisMac(), std::nullopt, [&now] { return now; }, HistoryStore::dayBeforeIn(""));
  // An hour and a minute of samples, 3600 + 60 seconds, so the charted hour is full from its left
  // edge on.
  for (int i = 0; i <= 3660; ++i, now += 1s) {
    MetricsSnapshot s = snapshotAt(i);
    s.memory = full;
    history.record(s);
  }
  const auto store = std::shared_ptr<const HistoryStore>(&history, [](const HistoryStore*) {});
  // Same time and figures as the last recorded sample, so the machine's present reading and the
  // end of the history agree.
  MetricsSnapshot latest = snapshotAt(3660);
  latest.memory = full;
  MachineEntry entry = liveEntry(latest);
  entry.lastHeardAt.reset();  // drawn still
  EnvironmentValues env;
  env.colorScheme = dark;
  const double scale = 2;
  const QImage image = renderImage(View(Tile25MemoryTimeline{entry, store}).frame(FixedFrame{.width = 720}),
                                   {.scale = scale, .environment = env});
  ASSERT_FALSE(image.isNull());
  // The full band's colour starts at the total's line, 8 below the plot's top; the label's
  // rows lie from 12 to 24 below the plot's top.
  const auto plot = PlotInPicture::ofFullChart(image, scale, 8);
  ASSERT_TRUE(plot);
  EXPECT_GT(plot->guideLabelLift(image, {"48 GB", 12, 24}, Theme::colors(dark).text3Mid.opacity), 0.9);
}

}  // namespace
}  // namespace vorbel
