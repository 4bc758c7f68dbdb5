// The motion switches, the scroll phase of a live step, and per-core readings grouped by type.
#include "MonitorUI/Charts/CoreGroups.h"
#include "MonitorUI/Charts/GraphMotion.h"
#include "MonitorUI/Charts/LiveScroll.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using Values = std::vector<std::optional<double>>;
// NaN does not compare equal even to itself, so the tables below use it only as an input, never as
// an expected result.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// The instant itself is arbitrary; the tests use only distances from it.
const Instant kHeard{std::chrono::seconds(100)};

TEST(GraphMotion, OnlyTheWholeArgumentStopsMotion) {
  using Args = std::vector<std::string>;
  EXPECT_TRUE(GraphMotion::isOn(Args{}));
  EXPECT_TRUE(GraphMotion::isOn(Args{"vorbel", "-mock"}));
  EXPECT_FALSE(GraphMotion::isOn(Args{"vorbel", "-mock", "-graphMotionOff"}));
  EXPECT_TRUE(GraphMotion::isOn(Args{"vorbel", "-graphMotionOffNow"}));
  EXPECT_TRUE(GraphMotion::isOn(Args{"vorbel", "--graphMotionOff"}));
  EXPECT_TRUE(GraphMotion::isOn(Args{"vorbel", "-graphMotionOff=1"}));
  EXPECT_TRUE(GraphMotion::isOn());  // this test program runs without the argument
}

TEST(LiveScroll, ProgressIsClampedAndNonFiniteRests) {
  // Negative infinity also gives 1, although clamping alone would give 0, so the check for finite
  // input has to come before the clamp.
  for (const auto& [given, expected] :
       {std::pair{kNaN, 1.0}, {kInf, 1.0}, {-kInf, 1.0}, {-0.5, 0.0}, {1.7, 1.0}, {0.3, 0.3}}) {
    EXPECT_EQ(LiveScroll(given).progress(), expected) << given;
  }
  // With no time heard, the scroll rests at 1. The next lines fix the step at one second: 250 ms
  // gives 0.25, a clock one second behind gives 0 and three seconds stay at 1.
  EXPECT_EQ(LiveScroll(kHeard, std::nullopt).progress(), 1);
  EXPECT_EQ(LiveScroll(kHeard - 1s, kHeard).progress(), 0);
  EXPECT_EQ(LiveScroll(kHeard + 250ms, kHeard).progress(), 0.25);
  EXPECT_EQ(LiveScroll(kHeard + 3s, kHeard).progress(), 1);
  EXPECT_EQ(LiveScroll::resting.progress(), 1);
}

TEST(LiveScroll, EasesTheNewestValueAlongTheStep) {
  // The curve is 3x² - 2x³: at 0.25 that is 0.1875 - 0.03125 = 0.15625. These inputs are exact in
  // binary, so plain equality works.
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, {0.25, 0.15625}, {0.5, 0.5}, {1.0, 1.0}, {kNaN, 1.0}}) {
    EXPECT_EQ(LiveScroll::smoothstep(x), y) << x;
  }
  // The arguments are the previous and the newest value. Without a previous one the newest is used
  // as it is; without a newest the result stays empty instead of holding the old value.
  EXPECT_EQ(LiveScroll(0.5).nowValue(std::nullopt, 5), 5);
  EXPECT_EQ(LiveScroll(0.5).nowValue(2, std::nullopt), std::nullopt);
  EXPECT_EQ(LiveScroll(0.5).nowValue(2, 6), 4);
  // The eased progress is applied to the difference: 2 + 4 * 0.15625 = 2.625.
  EXPECT_EQ(LiveScroll(0.25).nowValue(2, 6), 2.625);
  EXPECT_EQ(LiveScroll::resting.nowValue(2, 6), 6);
  // The offset is linear, unlike the value: 0.25 * 40 = 10, where easing would give 6.25.
  EXPECT_EQ(LiveScroll(0.25).offset(40), 10);
}

TEST(LiveScroll, PointsScrollAllButTheNewestOneStepPerTick) {
  const auto y = [](double v) { return v * 10; };
  // Three values over a width of 100 make a step of 100, since one value is always scrolling out.
  // Halfway, the older two have moved left by 50, while the newest stays at the right edge and
  // rises to 2.5, drawn at 25.
  EXPECT_EQ(LiveScroll(0.5).points({1, 2, 3}, 100, y), (ChartPoints{Point{-50, 10}, Point{50, 20}, Point{100, 25}}));
  // Without a previous value the newest is drawn with its own value.
  EXPECT_EQ(LiveScroll(0.5).points({1, std::nullopt, 3}, 100, y),
            (ChartPoints{Point{-50, 10}, std::nullopt, Point{100, 30}}));
  // At the start of a step the newest point lies exactly on the previous one, so a new sample does
  // not make the line jump.
  EXPECT_EQ(LiveScroll(0).points({1, 2, 3}, 100, y), (ChartPoints{Point{0, 10}, Point{100, 20}, Point{100, 20}}));
  // A missing newest value leaves a gap at the end, but the older points still scroll.
  EXPECT_EQ(LiveScroll(0.5).points({1, 2, std::nullopt}, 100, y), (ChartPoints{Point{-50, 10}, Point{50, 20}, std::nullopt}));
  // Fewer than three values do not scroll.
  EXPECT_EQ(LiveScroll(0.5).points({1, 2}, 100, y), (ChartPoints{Point{0, 10}, Point{100, 20}}));
  // A single value sits at the right edge, not at the left.
  EXPECT_EQ(LiveScroll(0.5).points({7}, 100, y), (ChartPoints{Point{100, 70}}));
  EXPECT_TRUE(LiveScroll(0.5).points({}, 100, y).empty());
}

// Fields not named here keep their defaults, so comparing two results tests index and type only.
CoreStats core(std::int64_t index, CoreType type) { return {.index = index, .type = type}; }

TEST(CoreGroups, GroupsByTypeInDisplayOrderAndKeepsTheFirstOfARepeatedIndex) {
  // Index 4 comes first as an efficiency core, so its later performance entry is dropped and no
  // performance group appears. The super cores lead the result although the input starts with
  // another type.
  const auto groups = coreGroups({core(4, CoreType::efficiencyCore), core(0, CoreType::superCore),
                                  core(4, CoreType::performanceCore), core(2, CoreType::superCore)});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].first, CoreType::superCore);
  EXPECT_EQ(groups[0].second, (std::vector<CoreStats>{core(0, CoreType::superCore), core(2, CoreType::superCore)}));
  EXPECT_EQ(groups[1].first, CoreType::efficiencyCore);
  EXPECT_EQ(groups[1].second, (std::vector<CoreStats>{core(4, CoreType::efficiencyCore)}));
  EXPECT_TRUE(coreGroups({}).empty());
  EXPECT_EQ(coreGroups({core(1, CoreType::general)}).front().first, CoreType::general);
}

// The groups of indices alone are the indices of the groups of readings, whatever the order and
// repeats of the readings.
TEST(CoreGroups, IndexGroupsAreTheIndicesOfTheReadingGroups) {
  using E = CoreType;
  const std::vector<std::vector<CoreStats>> cases{
      {},
      {core(4, E::efficiencyCore), core(0, E::superCore), core(4, E::performanceCore), core(2, E::superCore)},
      {core(3, E::general), core(1, E::general), core(3, E::efficiencyCore), core(1, E::performanceCore), core(3, E::superCore)},
      {core(7, E::performanceCore), core(6, E::efficiencyCore), core(5, E::performanceCore), core(4, E::efficiencyCore),
       core(-1, E::general), core(5, E::superCore)},
  };
  // The expected value is built from coreGroups itself, so this checks that the two functions
  // agree, not which readings are right to keep; the test above covers that.
  for (const auto& readings : cases) {
    std::vector<std::pair<CoreType, std::vector<std::int64_t>>> indices;
    for (const auto& [type, members] : coreGroups(readings)) {
      indices.emplace_back(type, std::vector<std::int64_t>{});
      for (const CoreStats& c : members) indices.back().second.push_back(c.index);
    }
    // The cases hold 0, 4, 5 and 6 readings, so the size in the message tells which one failed.
    EXPECT_EQ(coreIndexGroups(readings), indices) << readings.size() << " readings";
  }
}

TEST(CoreGroups, CountsKnownTypesAboveZero) {
  using Counts = std::vector<std::pair<CoreType, std::int64_t>>;
  ChipProfile chip;
  chip.superCores = 4;
  chip.performanceCores = 6;
  chip.totalCores = 10;
  EXPECT_EQ(coreTypeCounts(chip), (Counts{{CoreType::superCore, 4}, {CoreType::performanceCore, 6}}));
  // The total stays at 10 while only 4 cores have a known type, yet no general entry is made for
  // the rest. The general type appears below, where only a total is given.
  chip.performanceCores = 0;
  EXPECT_EQ(coreTypeCounts(chip), (Counts{{CoreType::superCore, 4}}));
  EXPECT_EQ(coreTypeCounts(ChipProfile{.totalCores = 8}), (Counts{{CoreType::general, 8}}));
  EXPECT_TRUE(coreTypeCounts(ChipProfile{}).empty());
}

}  // namespace
}  // namespace vorbel
