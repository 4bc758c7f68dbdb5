// The handover rule of live slides, their offsets, the slide geometry, and the now dot's ride.
#include "MonitorUI/Charts/LiveNowDotMark.h"
#include "MonitorUI/Charts/LiveSlideMotion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using LiveSlideMotion::Handover;
using LiveSlideMotion::Schedule;
const Instant kHeard{std::chrono::seconds(500)};

TEST(LiveSlideMotion, HandoverWithGraphMotion) {
  struct Case {
    const char* name;
    Duration handledAfter;
    std::optional<Schedule> current;
    Handover expected;
  };
  const Schedule waiting{kHeard + 200ms, kHeard + 1200ms, 1};
  const Schedule running{kHeard - 300ms, kHeard + 700ms, 1};
  const Schedule landed{kHeard - 2s, kHeard - 1s, 1};
  const Case cases[] = {
      {"at once: a full step", 0ms, std::nullopt, Handover::move({kHeard + 150ms, kHeard + 1150ms, 1})},
      {"late: the rest of the step", 400ms, std::nullopt, Handover::move({kHeard + 400ms, kHeard + 1150ms, 0.75})},
      {"too old", 1150ms, std::nullopt, Handover::rest()},
      {"too old with a slide", 2s, running, Handover::rest()},
      {"a slide still waits", 100ms, waiting, Handover::replaceWaiting(waiting)},
      {"after a running slide lands", 100ms, running, Handover::move({kHeard + 700ms, kHeard + 1150ms, 1})},
      {"after a landed slide", 100ms, landed, Handover::move({kHeard + 100ms, kHeard + 1150ms, 1})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LiveSlideMotion::handover(kHeard, kHeard + c.handledAfter, c.current, true), c.expected) << c.name;
  }
  // A slide that lands late still lasts one frame.
  const Schedule late{kHeard - 100ms, kHeard + 1140ms, 1};
  const Handover h = LiveSlideMotion::handover(kHeard, kHeard + 100ms, late, true);
  EXPECT_EQ(h.schedule.shows, kHeard + 1140ms);
  EXPECT_EQ(h.schedule.lands, kHeard + 1140ms + LiveSlideMotion::shortestSlide);
}

TEST(LiveSlideMotion, WithoutGraphMotionOnlyTheRestOfTheStepSlides) {
  EXPECT_EQ(LiveSlideMotion::handover(kHeard, kHeard + 250ms, std::nullopt, false),
            Handover::move({kHeard + 250ms, kHeard + 1000ms, 0.75}));
  EXPECT_EQ(LiveSlideMotion::handover(kHeard, kHeard + 1s, std::nullopt, false), Handover::rest());
  EXPECT_EQ(LiveSlideMotion::plainSlide(kHeard, kHeard - 1s, 1), (std::pair{1.0, 1.0}));
  EXPECT_EQ(LiveSlideMotion::plainSlide(kHeard, kHeard + 500ms, 2), (std::pair{1.0, 0.5}));
  EXPECT_EQ(LiveSlideMotion::plainSlide(kHeard, kHeard, 0), std::nullopt);
}

TEST(LiveSlideMotion, OffsetIsWhatTheSlideStillHasToTravel) {
  const Schedule s{kHeard, kHeard + 1s, 0.8};
  EXPECT_EQ(s.offset(kHeard - 1s), 0.8);
  EXPECT_DOUBLE_EQ(s.offset(kHeard + 250ms), 0.6);
  EXPECT_EQ(s.offset(kHeard + 2s), 0);
  EXPECT_EQ((Schedule{kHeard, kHeard, 1}.offset(kHeard)), 0);
}

TEST(LiveSlideGeometry, PicturesReachOneStepPastTheLeftEdge) {
  const auto g = LiveSlideGeometry::make({212, 100}, 22, 8, 4, std::nullopt, false);
  EXPECT_EQ(g.step, 10);  // (212 - 8 - 4) / 20
  EXPECT_EQ(g.pane, (Rect{{0, 0}, {212, 100}}));
  EXPECT_EQ(g.picture, (Rect{{-10, 0}, {222, 100}}));
  EXPECT_EQ(g.frame, (LiveSlideFrame{{10, 4}, {200, 92}}));

  EXPECT_EQ(LiveSlideGeometry::make({212, 100}, 22, 8, 4, std::nullopt, true).pane, (Rect{{0, 0}, {200, 100}}));
  EXPECT_EQ(LiveSlideGeometry::make({212, 100}, 22, 8, 4, 3.0, false).step, 3);
  EXPECT_EQ(LiveSlideGeometry::make({212, 100}, 2, 8, 4, std::nullopt, false).step, 0);
  EXPECT_EQ(LiveSlideGeometry::make({10, 100}, 22, 8, 4, std::nullopt, true).step, 0);
  EXPECT_EQ(LiveSlideGeometry::make({10, 100}, 22, 8, 4, std::nullopt, true).pane.width(), 0);
  EXPECT_EQ(LiveSlideGeometry::stillFrame({212, 100}, 8, 4), (LiveSlideFrame{{0, 4}, {200, 92}}));
  EXPECT_EQ(LiveSlideGeometry::stillFrame({5, 6}, 8, 4), (LiveSlideFrame{{0, 4}, {0, 0}}));
}

TEST(LiveNowDotMark, RideValuesFollowTheLastSegment) {
  const LiveNowDotMark alone{.point = {50, 20}};
  EXPECT_EQ(alone.rideValues(4, 0, 1), (std::vector<double>(4, 20)));

  // A straight segment (no sample before it): the heights run evenly from previous to newest.
  const LiveNowDotMark straight{.point = {50, 20}, .previousY = 40};
  const auto values = straight.rideValues(5, 0, 1);
  ASSERT_EQ(values.size(), 5u);
  EXPECT_NEAR(values.front(), 40, 1e-6);
  EXPECT_NEAR(values[2], 30, 1e-6);
  EXPECT_NEAR(values.back(), 20, 1e-6);

  // Fewer than three values give the two ends; from past to, and non-finite ends, are clamped.
  EXPECT_EQ(straight.rideValues(1, 0.5, 0.5).size(), 2u);
  EXPECT_NEAR(straight.rideValues(2, 0.75, 0.25)[1], 25, 1e-6);
  EXPECT_NEAR(straight.rideValues(2, NAN, 0)[0], 20, 1e-6);

  // A sample before the segment bends its start: the curve still meets both ends.
  const LiveNowDotMark bent{.point = {50, 20}, .previousY = 40, .beforeY = 0};
  const auto curve = bent.rideValues(3, 0, 1);
  EXPECT_NEAR(curve.front(), 40, 1e-6);
  EXPECT_NEAR(curve.back(), 20, 1e-6);
  EXPECT_GT(curve[1], 30);  // the start's tangent keeps rising from the sample before

  EXPECT_EQ(bent.shifted(12), (LiveNowDotMark{.point = {62, 32}, .previousY = 52, .beforeY = 12}));
}

TEST(LiveNowDotMark, DiscsOfTheDot) {
  const NowDotDiscs withHalo = nowDotDiscs(4.5, 9);
  EXPECT_EQ(withHalo.halo, 9);
  EXPECT_EQ(withHalo.ring, 5.5);
  EXPECT_EQ(withHalo.fill, 3.5);
  EXPECT_EQ(nowDotDiscs(0.5, std::nullopt).halo, 0);
  EXPECT_EQ(nowDotDiscs(0.5, std::nullopt).fill, 0);
}

TEST(LiveNowDotRide, HoldsThroughTheWaitThenRidesTheNewLine) {
  using Lead = LiveNowDotRide::Lead;
  const LiveNowDotMark mark{.point = {50, 20}, .previousY = 40};
  const Schedule s{kHeard + 150ms, kHeard + 1150ms, 1};

  // Handled at once: 150 ms of wait (3 frames at 15 a second) and 16 keyframes of slide.
  const auto ride = LiveNowDotRide::plan(mark, s, Lead::continueOld, kHeard, 33, std::nullopt, std::nullopt);
  ASSERT_TRUE(ride);
  EXPECT_DOUBLE_EQ(ride->duration, 1.15);
  ASSERT_EQ(ride->values.size(), 3u + 16u);
  ASSERT_EQ(ride->keyTimes.size(), ride->values.size());
  EXPECT_NEAR(ride->values[0], 40, 1e-6);  // without an old line it holds where the new one starts
  EXPECT_NEAR(ride->values[2], 40, 1e-6);
  EXPECT_NEAR(ride->values.back(), 20, 1e-6);
  EXPECT_DOUBLE_EQ(ride->keyTimes[2], 0.15 / 1.15);
  EXPECT_DOUBLE_EQ(ride->keyTimes.back(), 1);

  // A waiting slide: the dot holds the height it shows now.
  const auto held = LiveNowDotRide::plan(mark, s, Lead::holdOnScreen, kHeard, 33, std::nullopt, std::nullopt);
  EXPECT_EQ(held->values[0], 33);
  EXPECT_EQ(held->values[1], 33);

  // Continuing an old line halfway through its slide.
  const LiveNowDotMark old{.point = {50, 10}, .previousY = 30};
  const Schedule oldSchedule{kHeard - 500ms, kHeard + 500ms, 1};
  const auto cont = LiveNowDotRide::plan(mark, {kHeard + 500ms, kHeard + 1150ms, 1}, Lead::continueOld, kHeard, 33,
                                         old, oldSchedule);
  ASSERT_TRUE(cont);
  EXPECT_NEAR(cont->values[0], 20, 1e-6);  // halfway along the old segment from 30 to 10
  EXPECT_EQ(cont->values.size(), 8u + 16u);  // 500 ms of wait: floor(7.5) + 1 frames

  // A dot that would not move plans no ride.
  EXPECT_FALSE(LiveNowDotRide::plan(LiveNowDotMark{.point = {50, 20}}, s, Lead::continueOld, kHeard, 20,
                                    std::nullopt, std::nullopt));
}

}  // namespace
}  // namespace vorbel
