// The throttle spotter: the verdict of each sample, the spans they join into, the texts and
// readouts of the window, the plot geometry and where the slowed pill goes.
#include "MonitorUI/EntryChanges.h"
#include "MonitorUI/HistoryTiles/Tile09ThrottleChart.h"
#include "MonitorUI/HistoryTiles/Tile09ThrottleLabels.h"
#include "MonitorUI/HistoryTiles/Tile09ThrottleModel.h"
#include "MonitorUI/HistoryTiles/Tile16GPUThrottleSpotter.h"
#include "MonitorUI/MachineFixtures.h"
#include "Platform/ViewKit/Rendering.h"
#include "ZidedezUzar/History/HistoryLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace vorbel {
namespace {

using Values = std::vector<std::optional<double>>;
using Reasons = std::vector<std::optional<ClockSlowdown>>;
constexpr auto heat = ClockSlowdown::heat;
constexpr auto lowPower = ClockSlowdown::lowPowerMode;
// The rule gives no verdict unless thresholds are passed. The 150 degrees that series() fills in
// lies under both numbers, so the heat verdicts below do not need a hot die.
const HeatThresholds thresholds{194, 212};

// One sample a second; every list as long as the clock list.
Tile09ThrottleSeries series(Values clock, Values full, Values load, Values pressure = {}, Values state = {},
                            Values lowPowerMode = {}) {
  Tile09ThrottleSeries s;
  // This has to run before the clock list is moved from, since its length sets the number of
  // samples.
  for (std::size_t i = 0; i < clock.size(); ++i) s.times.push_back(WallTime(std::chrono::seconds(i)));
  s.clockMHz = std::move(clock);
  s.fullSpeedMHz = std::move(full);
  s.load = std::move(load);
  // Sized from the stored list because the parameter is already moved from. Tests that need other
  // temperatures, or none, overwrite this list afterwards.
  s.dieF = Values(s.clockMHz.size(), 150.0);
  // This list and the two after it may be left empty by the caller; the model then treats their
  // readings as unknown for each sample.
  s.pressureLevel = std::move(pressure);
  s.thermalLevel = std::move(state);
  s.lowPowerMode = std::move(lowPowerMode);
  return s;
}

TEST(ThrottleVerdicts, FollowTheSharedSlowdownRule) {
  // The levels are stored as plain numbers in the series, so the enum values are converted the way
  // the history does it.
  const double heavy = historyLevel(ThermalPressure::heavy), moderate = historyLevel(ThermalPressure::moderate);
  const double throttling = historyLevel(ThermalState::serious);
  struct Case {
    const char* what;
    double load, clock;
    std::optional<double> full, pressure, state, lowPowerMode;
    std::optional<ClockSlowdown> verdict;
  };
  // Each case sits on one edge of the rule. A clock 201 MHz under full speed counts and 200 does
  // not; a load of 0.5 counts and 0.49 does not. Low Power mode wins over heavy pressure. The
  // thermal state is consulted only when the pressure is unknown, so a moderate pressure blocks a
  // throttling state. A missing full speed leaves nothing to compare with.
  for (const Case& c : {
           Case{"busy, 201 MHz below, heavy pressure", 0.5, 2799, 3000, heavy, {}, {}, heat},
           Case{"exactly 200 MHz below", 0.5, 2800, 3000, heavy, {}, {}, std::nullopt},
           Case{"not busy enough", 0.49, 1000, 3000, heavy, {}, {}, std::nullopt},
           Case{"Low Power mode is tested first", 0.9, 1000, 3000, heavy, {}, 1, lowPower},
           Case{"no pressure, a throttling state", 0.9, 1000, 3000, {}, throttling, {}, heat},
           Case{"a known moderate pressure outweighs the state", 0.9, 1000, 3000, moderate, throttling, {}, std::nullopt},
           Case{"below full speed for no known reason", 0.9, 1000, 3000, {}, {}, {}, std::nullopt},
           Case{"no full speed", 0.9, 1000, std::nullopt, heavy, {}, {}, std::nullopt},
       }) {
    const auto s = series({c.clock}, {c.full}, {c.load}, {c.pressure}, {c.state}, {c.lowPowerMode});
    EXPECT_EQ(Tile09ThrottleModel::reasonsOf(s, thresholds), Reasons{c.verdict}) << c.what;
    // The same samples without thresholds must give no verdict, even in the Low Power mode case.
    EXPECT_EQ(Tile09ThrottleModel::reasonsOf(s, std::nullopt), Reasons{std::nullopt}) << "no entry: " << c.what;
  }
}

TEST(ThrottleSpans, AreRunsOfOneReasonAtLeastThreeLong) {
  struct Case {
    Reasons reasons;
    std::vector<Tile09Span> spans;
  };
  // Both ends of a span are inclusive, so {0, 2} is three samples. A change of reason ends a run
  // even though the slowdown goes on, which is why the first case has runs of 2, 1 and 1 and
  // yields nothing. A single sample without a reason is not bridged either.
  for (const Case& c : {
           Case{{heat, heat, lowPower, heat}, {}},
           Case{{heat, heat, heat, lowPower, lowPower, lowPower}, {{0, 2}, {3, 5}}},
           Case{{std::nullopt, heat, heat, heat}, {{1, 3}}},  // a run reaching the newest sample
           Case{{heat, heat, heat, std::nullopt, heat, heat, heat, heat}, {{0, 2}, {4, 7}}},
           Case{{}, {}},
       })
    EXPECT_EQ(Tile09ThrottleModel::spansOf(c.reasons, 3), c.spans);
}

TEST(ThrottleModel, TotalsTextsAndTheLongestReason) {
  // Heat for 3 s, Low Power mode for 3 s: the earlier of equal spans names the window.
  const double heavy = historyLevel(ThermalPressure::heavy);
  // Pressure is heavy throughout, so samples 3 to 5 become Low Power mode only because that is
  // tested first. The last sample, 3000 of 3200, is exactly 200 MHz below and so stays without a
  // verdict.
  auto s = series({2000, 2100, 2200, 1900, 1800, 1700, 3000}, Values(7, 3200.0), Values(7, 0.9), Values(7, heavy),
                  {}, {0, 0, 0, 1, 1, 1, 0});
  const Tile09ThrottleModel model(s, Tile09ThrottlePart::cpu, thresholds);
  EXPECT_EQ(model.spans, (std::vector<Tile09Span>{{0, 2}, {3, 5}}));
  // Each sample in a span counts as one second: 0 to 2 and 3 to 5 make 3 + 3, not the 2 + 2 of the
  // index differences.
  EXPECT_EQ(model.slowedSeconds, 6);
  EXPECT_EQ(model.lowestSlowedMHz, 1700);
  EXPECT_EQ(model.longestReason(), heat);
  EXPECT_EQ(model.reason(4), lowPower);
  EXPECT_FALSE(model.reason(6));
  // The reason comes from the longest span, but the count, the seconds and the lowest clock are
  // taken over both spans.
  EXPECT_EQ(model.spokenSummary(), "CPU slowed by heat 2 times, 6 s in the last 5 min, lowest 1.7 GHz");
  EXPECT_EQ(model.fullSpeedNote(), "Full speed 3.2 GHz");
  EXPECT_EQ(model.clockRange(), std::pair(0.0, 1.1 * 3.2));

  // A single slow sample with a load of 0.1 and no thresholds: the clock is far under full speed,
  // yet nothing is reported as slowed.
  const Tile09ThrottleModel calm(series({1000}, {3200}, {0.1}), Tile09ThrottlePart::gpu, std::nullopt);
  EXPECT_EQ(calm.spokenSummary(), "GPU not slowed in the last 5 min");
  // The live reading is empty, so the clock figure is missing, while the note and the seconds
  // still come from the model's window.
  const Tile09ThrottleReadout readout(Tile09LiveReading{}, Tile09ThrottlePart::gpu, calm);
  EXPECT_EQ(readout.calloutNote, "Not slowed by heat in the last 5 min. A lower speed while idle is normal.");
  EXPECT_EQ(readout.slowedText, "0 s");
  EXPECT_TRUE(readout.clock.isMissing());
  EXPECT_FALSE(readout.hotNote);
}

TEST(ThrottleModel, AWindowWithoutClockOrTemperatureClaimsNoVerdict) {
  const std::string calm = "Not slowed by heat in the last 5 min. A lower speed while idle is normal.";
  struct Case {
    const char* what;
    Values clock, temp;
    std::string note, spoken;
    bool hasReadings;
  };
  // One finite value in either list is enough for a verdict on the window. Gaps, NAN and INFINITY
  // do not count as readings, so a window made up of them must say that it has none instead of
  // claiming that the chip was not slowed.
  const Case cases[] = {
      {"no samples at all", {}, {}, "No GPU speed or temperature readings in the last 5 min.",
       "No GPU speed or temperature readings in the last 5 min", false},
      {"seconds without values", {std::nullopt, std::nullopt}, {std::nullopt}, "No GPU speed or temperature readings in the last 5 min.",
       "No GPU speed or temperature readings in the last 5 min", false},
      {"values that are not numbers", {NAN}, {INFINITY}, "No GPU speed or temperature readings in the last 5 min.",
       "No GPU speed or temperature readings in the last 5 min", false},
      {"a clock only", {1000, std::nullopt}, {}, calm, "GPU not slowed in the last 5 min", true},
      {"a temperature only", {std::nullopt}, {150}, calm, "GPU not slowed in the last 5 min", true},
  };
  for (const Case& c : cases) {
    Tile09ThrottleSeries s = series(c.clock, Values(c.clock.size(), 3200.0), Values(c.clock.size(), 0.9));
    // Replaces the 150 degrees filled in by series(), which would otherwise count as a reading in
    // the cases meant to have none. The list may be shorter than the clock list, as in the case
    // with a clock only.
    s.dieF = c.temp;
    const Tile09ThrottleModel model(s, Tile09ThrottlePart::gpu, thresholds);
    const Tile09ThrottleReadout readout(Tile09LiveReading{}, Tile09ThrottlePart::gpu, model);
    EXPECT_EQ(readout.hasReadings, c.hasReadings) << c.what;
    EXPECT_EQ(readout.calloutNote, c.note) << c.what;
    EXPECT_EQ(model.spokenSummary(), c.spoken) << c.what;
    EXPECT_FALSE(readout.isSlowed) << c.what;
    // Without readings the callout reads only its note: no "0 s" figure with a check mark.
    const AccessibilityNode tree = accessibilityTree(View(Tile09ThrottleReadoutView{readout}), RenderOptions{});
    EXPECT_TRUE(tree.find(c.hasReadings ? "0 s " + c.note : c.note)) << c.what << "\n" << tree.outline();
  }
}

// The detail window builds the slowdown spotters again with every sample and compares them with
// the ones before: readings they do not show (the process lists, memory) leave them equal, while
// what they show makes them differ.
TEST(ThrottleSpotters, DifferOnlyWithWhatTheyShow) {
  using namespace std::chrono_literals;
  // The snapshot must hold the GPU, temperature and process groups, because the changes below
  // write into them without checking.
  MetricsSnapshot settled = test_support::snapshotAt(0);
  settled.gpu = GPUStats{.load = 0.3, .clockMHz = 900, .maxClockMHz = 1400};
  settled.temperatures = TemperatureStats{150, 140, {}};
  settled.processes = ProcessStats{.topByCPU = {ProcessUsage{.pid = 1, .name = "a", .cpuPercent = 5}}};
  const std::vector<test_support::EntryChange> changes{
      {"another app on top", [](auto& e) { e->snapshot.edit().processes->topByCPU[0].name = "b"; }, false},
      {"memory read anew", [](auto& e) { e->snapshot.edit().memory = MemoryStats{.totalBytes = 8, .usedBytes = 4}; }, false},
      {"a GPU clock", [](auto& e) { e->snapshot.edit().gpu->clockMHz = 700; }, true},
      {"a GPU full speed", [](auto& e) { e->snapshot.edit().gpu->maxClockMHz = 1500; }, true},
      {"a GPU temperature", [](auto& e) { e->snapshot.edit().temperatures->gpuDieF = 160; }, true},
      {"a newer sample", [](auto& e) { e->lastHeardAt = *e->lastHeardAt + 1s; }, true},
      {"offline", [](auto& e) { e->status = MachineStatus::offline; }, true},
      {"another chip", [](auto& e) { e->info.chip.gpuTempF.hotAt += 10; }, true},
      {"no machine", [](auto& e) { e.reset(); }, true}};
  // Both tiles are built with a null history, so any difference must come from the entry.
  test_support::expectDiffersOnlyWithWhatItShows(test_support::liveEntry(settled), changes,
                                                 [](const auto& entry) { return Tile16GPUThrottleSpotter(entry, nullptr); });
}

// The callout's note wraps onto as many lines as it needs, even where the column is short: the
// rows above it do not squeeze it into one cut line.
TEST(ThrottleReadout, TheCalloutNoteIsNeverCutToOneLine) {
  // Sixty busy samples at exactly full speed give no slowdown, which selects the long calm note
  // that needs to wrap at a width of 200.
  const Tile09ThrottleModel model(series(Values(60, 3200.0), Values(60, 3200.0), Values(60, 0.9)),
                                  Tile09ThrottlePart::cpu, thresholds);
  const Tile09ThrottleReadout readout(Tile09LiveReading{}, Tile09ThrottlePart::cpu, model);
  // The callout is one accessibility node that joins the figure and the note, so it is looked up
  // by both texts together.
  const std::string spoken = readout.slowedText + " " + readout.calloutNote;
  const auto calloutHeight = [&](double columnHeight) {
    RenderOptions options;
    options.size = Size{200, columnHeight};
    const AccessibilityNode tree = accessibilityTree(View(Tile09ThrottleReadoutView{readout}), options);
    const AccessibilityNode* callout = tree.find(spoken);
    // A callout that is not found counts as height 0. The assertion on the roomy height then stops
    // the test, as two missing callouts would otherwise compare equal.
    return callout ? callout->frame.height() : 0.0;
  };
  const double roomy = calloutHeight(1000);
  ASSERT_GT(roomy, 0);
  // A column of 300 must leave the callout as tall as one of 1000 does, so the shortage may not be
  // taken from the note.
  EXPECT_EQ(calloutHeight(300), roomy);
}

TEST(ThrottleModel, ClockDecimalsAndScaleFollowTheNewestFullSpeed) {
  struct Case {
    Values full;
    int decimals;
    std::pair<double, double> cpuRange;
  };
  // From 3000 MHz up one decimal is enough, and 2999 gets two. The top is 1.1 times the full speed
  // in GHz, so 3000 gives 3.3. Without a usable full speed the CPU falls back to 3 to 6. A newest
  // value of 0 takes that fallback too, but with two decimals, while a trailing gap is skipped and
  // the 3200 before it is used.
  for (const Case& c : {Case{{3000}, 1, {0, 3.3}}, Case{{2999}, 2, {0, 1.1 * 2.999}}, Case{{}, 1, {3, 6}},
                        Case{{3200, 0}, 2, {3, 6}},  // the newest present value counts, even 0
                        Case{{3200, std::nullopt}, 1, {0, 1.1 * 3.2}}}) {
    const Values clock(c.full.size(), 1000.0);
    const Tile09ThrottleModel m(series(clock, c.full, Values(clock.size(), 0.1)), Tile09ThrottlePart::cpu, std::nullopt);
    EXPECT_EQ(m.clockDecimals(), c.decimals);
    EXPECT_NEAR(m.clockRange().second, c.cpuRange.second, 1e-12);
    EXPECT_EQ(m.clockRange().first, c.cpuRange.first);
  }
  const Tile09ThrottleModel gpu(series({}, {}, {}), Tile09ThrottlePart::gpu, std::nullopt);
  // The GPU has its own fallback range, used here because the series is empty.
  EXPECT_EQ(gpu.clockRange(), std::pair(0.3, 3.5));
}

TEST(ThrottleModel, HoverReadsEachPlateOnItsOwn) {
  // The second sample has no full speed, and the list set next leaves the first without a
  // temperature, so each second lacks a different value.
  auto s = series({3000, 3100}, {3200, std::nullopt}, {0.1, 0.1});
  s.dieF = {std::nullopt, 170};
  const Tile09ThrottleModel m(s, Tile09ThrottlePart::cpu, thresholds);
  EXPECT_FALSE(m.hoverReadout(0, Tile09PlateKind::temp)) << "no temperature at that second";
  const auto clock = m.hoverReadout(0, Tile09PlateKind::clock);
  ASSERT_TRUE(clock);
  ASSERT_EQ(clock->values.size(), 2u);
  EXPECT_EQ(clock->values[0].text, "3.0 GHz");
  EXPECT_EQ(clock->values[1].text, "Full speed 3.2 GHz");
  // Only the clock itself is left: the full speed of the first sample is not carried over to the
  // second.
  EXPECT_EQ(m.hoverReadout(1, Tile09PlateKind::clock)->values.size(), 1u);
  // An index past the last sample gives no readout instead of reading out of bounds.
  EXPECT_FALSE(m.hoverReadout(2, Tile09PlateKind::clock));
}

TEST(ThrottlePlot, SamplesBandsAndScales) {
  // With 300 samples on a width of 298 the step is 1: the newest lies on the right edge, sample 1
  // on the left edge and sample 0 one step outside. Two samples take the two edges, and a lone one
  // sits at the right.
  EXPECT_DOUBLE_EQ(tile09SampleX(299, 300, 298), 298);
  EXPECT_DOUBLE_EQ(tile09SampleX(1, 300, 298), 0);
  EXPECT_DOUBLE_EQ(tile09SampleX(0, 300, 298), -1);
  EXPECT_DOUBLE_EQ(tile09SampleX(0, 2, 298), 0);
  EXPECT_DOUBLE_EQ(tile09SampleX(0, 1, 298), 298);
  Tile09ThrottleModel m;
  // The reasons are all absent and serve only to give the model its 300 samples; the span is set
  // by hand.
  m.reasons = Reasons(300);
  m.spans = {{297, 299}};
  // Samples 297 and 299 lie at 296 and 298, and the band reaches half a step beyond each. It may
  // therefore end past the plot's width.
  EXPECT_EQ(m.bandRanges(298), (std::vector<std::pair<double, double>>{{295.5, 298.5}}));
  // Clock and temperature heights.
  const double h = 150;
  // Heights count downwards from the top. The clock scale keeps 10 free at either end, so on a
  // height of 150 zero lies at 140 and 3.52 at 10, which puts 3.2 at about 21.8.
  EXPECT_NEAR(Tile09PlateScale::clockY(3.2, {0, 3.52}, h), (h - 10) - (h - 20) * (3.2 / 3.52), 1e-9);
  EXPECT_DOUBLE_EQ(Tile09PlateScale::tempY(230, h), 8);
  // Temperatures above the scale are held at its top margin, so 250 lands where 230 does.
  EXPECT_DOUBLE_EQ(Tile09PlateScale::tempY(250, h), 8);
  EXPECT_DOUBLE_EQ(Tile09PlateScale::tempY(90, h), h - 8);
  // Equal limits would mean dividing by zero, so the value is put on the baseline at 140.
  EXPECT_DOUBLE_EQ(Tile09PlateScale::clockY(5, {3, 3}, h), h - 10) << "an empty scale";
}

TEST(ThrottlePill, SitsOverTheWidestVisibleBandClearOfTheLabel) {
  using Bands = std::vector<std::pair<double, double>>;
  struct Case {
    const char* what;
    Bands bands;
    double maxCenter, width, minCenter;
    std::optional<double> centre;
  };
  // A band's centre is used when it lies between the limits: 190 to 210 gives 200, while 0 to 20
  // has its centre at 10 and is pushed up to 153. A band with no visible part gives no pill. The
  // last two cases have a lower limit above the upper one: at a width of 120 the pill goes to the
  // middle, 60, and at 300 it goes to the upper limit, 100.
  for (const Case& c : {
           Case{"a band mid-plot", {{190, 210}}, 400 - 8 - 55, 400, 90 + 8 + 55, 200},
           Case{"a band under the label", {{0, 20}}, 337, 400, 153, 153},
           Case{"only the visible part counts", {{100, 110}, {360, 480}}, 337, 400, 153, 330},
           Case{"no band", {}, 337, 400, 153, std::nullopt},
           Case{"a band wholly off the left", {{-30, -2}}, 337, 400, 153, std::nullopt},
           Case{"too narrow for the limits", {{40, 60}}, 40, 120, 100, 60},
           Case{"wide but crowded", {{40, 60}}, 100, 300, 200, 100},
       })
    EXPECT_EQ(Tile09ClockLabelRow::pillCenter(c.bands, c.maxCenter, c.width, c.minCenter), c.centre) << c.what;
}

}  // namespace
}  // namespace vorbel
