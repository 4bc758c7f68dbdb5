// Marks of live levels, bars and segment bars, repeated ids, and the gate.
#include "MonitorUI/Charts/LiveBar.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Charts/LiveSegmentBar.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorbel {
namespace {

const Color kRed = Color::sRGB(1, 0, 0);
const Color kGrey = Color::gray(0.5);

// Height and radius are fixed, so two marks from here differ only in id, width or colour.
LiveLevelMark mark(std::string id, double width, Color color = kRed) {
  return {.id = std::move(id), .frame = {{0, 0}, {width, 8}}, .radius = 4, .color = color};
}

TEST(LiveLevelMotion, TheFirstMarkOfARepeatedIdWins) {
  const std::vector<LiveLevelMark> repeated{mark("a", 10), mark("a", 99), mark("b", 1)};
  // Whole marks are compared, so the width of 10 proves that the first "a" was kept, not merely
  // one of the two; the order of first appearance stays too.
  EXPECT_EQ(LiveLevelMotion::uniqueMarks(repeated), (std::vector<LiveLevelMark>{mark("a", 10), mark("b", 1)}));
}

TEST(LiveLevelMark, CornerRadiusFitsTheFrame) {
  // The radius is held between 0 and half the shorter side: 20 on a 10 by 6 frame becomes 6 / 2 =
  // 3.
  EXPECT_EQ((LiveLevelMark{.frame = {{0, 0}, {10, 6}}, .radius = 20}.cornerRadius()), 3);
  EXPECT_EQ((LiveLevelMark{.frame = {{0, 0}, {10, 6}}, .radius = 2}.cornerRadius()), 2);
  EXPECT_EQ((LiveLevelMark{.frame = {{0, 0}, {10, 6}}, .radius = -1}.cornerRadius()), 0);
  EXPECT_EQ(timing(LiveLevelPace::snappy).duration, 0.45);
  EXPECT_EQ(timing(LiveLevelPace::flowing), (LivePaceTiming{1.0, {0, 0}, {1, 1}}));
}

TEST(LiveLevelGate, MovesOnlyForALiveHeardMachineWithEverySwitchOn) {
  // A default Instant still counts as heard, because the optional holds a value; the last check
  // leaves it empty.
  const MachineEntry live{.status = MachineStatus::live, .lastHeardAt = Instant{}};
  EXPECT_TRUE(liveLevelMoves(true, false, true, live));
  EXPECT_FALSE(liveLevelMoves(false, false, true, live));  // -graphMotionOff
  EXPECT_FALSE(liveLevelMoves(true, true, true, live));    // reduce motion
  EXPECT_FALSE(liveLevelMoves(true, false, false, live));  // charts not live
  EXPECT_FALSE(liveLevelMoves(true, false, true, std::nullopt));
  // These entries have all been heard from, so the status alone stops the motion.
  for (MachineStatus status : {MachineStatus::waiting, MachineStatus::offline, MachineStatus::notSetUp}) {
    EXPECT_FALSE(liveLevelMoves(true, false, true, MachineEntry{.status = status, .lastHeardAt = Instant{}}))
        << rawValue(status);
  }
  EXPECT_FALSE(liveLevelMoves(true, false, true, MachineEntry{.status = MachineStatus::live}));
}

TEST(LiveBar, FillIsAShareOfTheTrack) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Finite fills are clamped to 0 to 1, so 1.7 gives the full 80, but an infinite one counts as no
  // fill rather than a full bar.
  for (const auto& [fill, width] : {std::pair{nan, 0.0}, {-0.2, 0.0}, {0.0, 0.0}, {inf, 0.0}, {1.7, 80.0}, {0.25, 20.0}}) {
    const auto marks = LiveBar{.fill = fill, .color = kRed, .track = kGrey, .radius = 4}.marks({80, 8});
    // The fill mark is present even at width 0, so its id does not come and go with the value.
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0], (LiveLevelMark{.id = "track", .frame = {{0, 0}, {80, 8}}, .radius = 4, .color = kGrey}));
    EXPECT_EQ(marks[1], (LiveLevelMark{.id = "fill", .frame = {{0, 0}, {width, 8}}, .radius = 4, .color = kRed}))
        << fill;
  }
}

TEST(LiveSegmentBar, SegmentsSitSideBySideClippedToTheTrack) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  LiveSegmentBar bar{.segments = {{0.5, kRed}, {0.25, kGrey}}, .gap = 2, .track = Color::black(), .barHeight = 10,
                     .radius = 4};
  auto marks = bar.marks(200);
  ASSERT_EQ(marks.size(), 3u);
  const LiveLevelMark::Clip clip{{{0, 0}, {200, 10}}, 4};
  EXPECT_EQ(marks[0].frame, (Rect{{0, 0}, {200, 10}}));
  // Shares apply to what the gaps leave: one gap of 2 leaves 198, so 0.5 gives 99 and 0.25 gives
  // 49.5, starting at 99 + 2 = 101.
  EXPECT_EQ(marks[1], (LiveLevelMark{.id = "segment 0", .frame = {{0, 0}, {99, 10}}, .color = kRed, .clip = clip}));
  EXPECT_EQ(marks[2], (LiveLevelMark{.id = "segment 1", .frame = {{101, 0}, {49.5, 10}}, .color = kGrey, .clip = clip}));

  // A segment without a usable share has no width but keeps its gap.
  bar.segments = {{nan, kRed}, {-1, kRed}, {0.5, kGrey}};
  marks = bar.marks(204);
  // Two gaps leave 204 - 4 = 200, so the third segment starts at 0 + 2 + 0 + 2 = 4 and is 100
  // wide.
  EXPECT_EQ(marks[3].frame, (Rect{{4, 0}, {100, 10}}));

  // The tick makes the bar as tall as itself and stands centred on its share.
  bar.segments = {};
  bar.tick = LiveSegmentBar::Tick{0.8, kRed, {4, 18}};
  EXPECT_EQ(bar.height(), 18);
  marks = bar.marks(200);
  ASSERT_EQ(marks.size(), 2u);
  // The track keeps its height of 10 and is centred in 18, so it starts at (18 - 10) / 2 = 4.
  EXPECT_EQ(marks[0].frame, (Rect{{0, 4}, {200, 10}}));
  // The centre is at 0.8 * 200 = 160, less half the tick's width of 4.
  EXPECT_EQ(marks[1], (LiveLevelMark{.id = "tick", .frame = {{158, 0}, {4, 18}}, .radius = 2, .color = kRed}));

  bar.tick->share = 0;  // no tick mark, but still the tick's height
  EXPECT_EQ(bar.marks(200).size(), 1u);
  EXPECT_EQ(bar.height(), 18);
  bar.tick->share = std::numeric_limits<double>::infinity();  // an infinite share stands at 0
  // Unlike a share of 0, this one keeps its mark, centred on 0 and so starting half its width to
  // the left.
  EXPECT_EQ(bar.marks(200)[1].frame.origin.x, -2);
}

}  // namespace
}  // namespace vorbel
