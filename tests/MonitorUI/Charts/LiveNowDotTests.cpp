// The moving now dot: placement, glides, rides along a sliding line, and when it stays still.
#include "MonitorUI/Charts/LiveNowDot.h"
#include "Platform/Base/FakeClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using Travel = LiveNowDot::Travel;
const Color kRed = Color::sRGB(1, 0, 0);
const Color kBlue = Color::sRGB(0, 0, 1);
const Color kWell = Color::gray(0.1);

class LiveNowDotViewTest : public ::testing::Test {
 protected:
  LiveNowDotViewTest() { view.layer().makeRoot(&engine); }
  void update(const std::optional<LiveNowDotMark>& mark, std::optional<Instant> heard, Travel travel) {
    view.update(mark, heard, travel, clock.now(), kWell);
  }
  double y() const { return view.dot().presentation().position.y; }
  bool rides() const { return view.dot().animation("ride") != nullptr; }

  FakeClock clock;
  LayerEngine engine{clock};
  LiveNowDotView view;
};

TEST_F(LiveNowDotViewTest, PlacesDiscsLikeTheStillDotAndHidesWithoutAMark) {
  EXPECT_TRUE(view.dot().model().hidden);
  update(LiveNowDotMark{.point = {50, 20}, .color = kRed, .radius = 4.5, .haloRadius = 9}, clock.now(), Travel::glide);
  EXPECT_FALSE(view.dot().model().hidden);
  EXPECT_EQ(view.dot().position(), (Point{50, 20}));
  EXPECT_EQ(view.fill().frame(), (Rect{{-3.5, -3.5}, {7, 7}}));
  EXPECT_EQ(view.halo().model().backgroundColor, kRed.withOpacity(0.18));
  EXPECT_FALSE(rides());  // a first mark is placed without motion
  update(std::nullopt, clock.now(), Travel::glide);
  EXPECT_TRUE(view.dot().model().hidden);
}

TEST_F(LiveNowDotViewTest, GlidesFromWhereItIsOnlyWhenANewSampleArrives) {
  const Instant first = clock.now();
  update(LiveNowDotMark{.point = {50, 20}, .color = kRed}, first, Travel::glide);
  clock.advance(1s);
  update(LiveNowDotMark{.point = {50, 40}, .color = kBlue}, clock.now(), Travel::glide);
  ASSERT_TRUE(rides());
  EXPECT_EQ(y(), 20);
  clock.advance(450ms);
  EXPECT_EQ(y(), 40);
  EXPECT_EQ(view.fill().presentation().backgroundColor, kBlue);

  // The same sample with a moved mark (a resize): the dot jumps, nothing new starts.
  const Instant heard = clock.now();
  update(LiveNowDotMark{.point = {50, 10}, .color = kBlue}, heard, Travel::glide);
  clock.advance(100ms);
  update(LiveNowDotMark{.point = {60, 30}, .color = kBlue}, heard, Travel::glide);
  EXPECT_EQ(view.dot().position(), (Point{60, 30}));
  EXPECT_TRUE(rides());  // the glide already running keeps running
}

TEST_F(LiveNowDotViewTest, RidesTheLineOnTheSlidesSchedule) {
  const LiveNowDotMark mark{.point = {50, 20}, .color = kRed, .previousY = 40};
  const Instant heard = clock.now();
  update(mark, heard, Travel::alongSlide);
  ASSERT_TRUE(view.schedule());
  EXPECT_EQ(view.schedule()->shows, heard + 150ms);
  ASSERT_TRUE(rides());
  EXPECT_NEAR(y(), 40, 1e-6);  // waits at the start of the new segment
  EXPECT_EQ(view.fill().animation("fade"), nullptr);  // no fade for a first mark
  clock.advance(650ms);         // half way through the slide
  EXPECT_GT(y(), 20);
  EXPECT_LT(y(), 40);
  clock.advance(500ms);
  EXPECT_NEAR(y(), 20, 1e-6);

  // A sample heard too long ago: placed, and nothing moves.
  clock.advance(2s);
  update(LiveNowDotMark{.point = {50, 30}, .color = kRed, .previousY = 20}, clock.now() - 1200ms, Travel::alongSlide);
  EXPECT_FALSE(rides());
  EXPECT_FALSE(view.schedule());
  EXPECT_EQ(y(), 30);
}

TEST_F(LiveNowDotViewTest, ASampleDuringAWaitingSlideHoldsWhereTheDotIs) {
  const Instant heard = clock.now();
  update(LiveNowDotMark{.point = {50, 20}, .color = kRed, .previousY = 40}, heard, Travel::alongSlide);
  clock.advance(50ms);
  const auto waiting = view.schedule();
  update(LiveNowDotMark{.point = {50, 10}, .color = kBlue, .previousY = 30}, clock.now(), Travel::alongSlide);
  EXPECT_EQ(view.schedule(), waiting);
  EXPECT_NEAR(y(), 40, 1e-6);  // held until the slide begins
  EXPECT_NE(view.fill().animation("fade"), nullptr);
  clock.advance(1100ms);
  EXPECT_NEAR(y(), 10, 1e-6);
}

// Over a chart sliding in whole device pixels the dot shows the line where the chart stands, at
// every moment of the slide. Where the nearest pixel lies beyond the slide's start, the dot holds
// the start: half a device pixel along the line at most.
TEST_F(LiveNowDotViewTest, RidingAChartSlidingInWholePixelsTheDotStaysOnTheLine) {
  constexpr double step = 2.6;
  for (const double scale : {1.0, 2.0}) {
    view.layer().setSight({.shown = true, .pixelsPerPoint = scale});
    clock.advance(5s);
    const Instant heard = clock.now();
    // A straight last segment, from 40 a step back to 10 at the dot.
    update(LiveNowDotMark{.point = {50, 10}, .color = kRed, .previousY = 40, .beforeY = 70, .step = step}, heard,
           Travel::alongSlide);
    ASSERT_TRUE(view.schedule());
    const LiveSlideMotion::Schedule slide = *view.schedule();
    const double start = slide.start;  // steps
    for (Instant at = slide.shows + 10ms; at < slide.lands; at += 20ms) {
      clock.set(at);
      const double ms = seconds(at - heard) * 1000;
      const double smooth = step * slide.offset(at) * scale;  // device pixels still to slide
      const double stands = std::min(std::round(smooth) / scale / step, start);  // steps, as the chart stands
      EXPECT_NEAR(y(), 10 + 30 * stands, 1e-6) << scale << " at " << ms << " ms";
    }
  }
}

TEST_F(LiveNowDotViewTest, ALineOfOneSampleNeverRides) {
  update(LiveNowDotMark{.point = {50, 20}, .color = kRed, .previousY = 40}, clock.now(), Travel::alongSlide);
  ASSERT_TRUE(rides());
  clock.advance(1300ms);  // the slide has landed: the next one starts at once
  update(LiveNowDotMark{.point = {50, 25}, .color = kRed}, clock.now(), Travel::alongSlide);
  EXPECT_FALSE(rides());
  EXPECT_EQ(view.fill().animation("fade"), nullptr);
}

}  // namespace
}  // namespace vorbel
