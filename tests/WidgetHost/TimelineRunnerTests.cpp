// One widget's timeline on a fake wall clock and a timer the test fires: which entry shows,
// when the host wakes, and when it asks the plug-in again.
#include <gtest/gtest.h>

#include "WidgetHost/TimelineRunner.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;

WallTime at(double seconds) { return WallTime(std::chrono::milliseconds(1'700'000'000'000 + std::int64_t(seconds * 1000))); }

class FakeTimer final : public HostTimer {
 public:
  void start(std::chrono::milliseconds wait, std::function<void()> fire) override {
    waits.push_back(wait);
    fire_ = std::move(fire);
  }
  void stop() override { fire_ = nullptr; }
  bool armed() const { return fire_ != nullptr; }
  void fire() {
    auto fire = std::move(fire_);
    fire();
  }
  std::vector<std::chrono::milliseconds> waits;

 private:
  std::function<void()> fire_;
};

TEST(TimelineRunner, StepsShowTheEntryWhoseDateHasComeAndWakeAtTheNextDate) {
  const TimelineDates three{{at(0), at(200), at(4400)}, at(60)};
  struct Case {
    double now;
    TimelineStep step;
  };
  const std::vector<Case> cases{
      {0, {0, at(60), true}},     // the refresh comes before the next entry
      {-5, {0, at(0), false}},    // no entry has come yet: the first shows until its date
      {100, {0, at(101), true}},  // a refresh date already past asks a second later
      {300, {1, at(301), true}},
      {5000, {2, at(5001), true}},
  };
  for (const Case& c : cases) EXPECT_EQ(TimelineRunner::step(three, at(c.now)), c.step) << c.now;
  EXPECT_EQ(TimelineRunner::step({{at(0)}, std::nullopt}, at(0)), (TimelineStep{0, at(0) + TimelineRunner::retryAfter, true}));
}

TEST(TimelineRunner, ShowsEachEntryAtItsDateAndAsksAgainAtTheRefreshDate) {
  FakeWallClock clock{FakeWallClock::Exact(at(0))};
  FakeTimer timer;
  int asked = 0;
  std::vector<std::size_t> shown;
  // Each timeline: now, 30 s on; asks again after 60 s.
  TimelineRunner runner(
      [&]() -> std::optional<TimelineDates> {
        ++asked;
        const WallTime now = clock.now();
        return TimelineDates{{now, now + 30s}, now + 60s};
      },
      [&](std::size_t entry) { shown.push_back(entry); }, clock, timer);

  runner.reload();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(timer.waits.back(), 30s);

  clock.set(FakeWallClock::Exact(at(30)));
  timer.fire();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(timer.waits.back(), 30s);

  clock.set(FakeWallClock::Exact(at(60.004)));  // the timer fired a little late
  timer.fire();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(shown, (std::vector<std::size_t>{0, 1, 0}));
  EXPECT_EQ(timer.waits.back(), 30s);
}

TEST(TimelineRunner, AReloadAsksAtOnceAndATimerFiringEarlyOnlyReArms) {
  FakeWallClock clock{FakeWallClock::Exact(at(0))};
  FakeTimer timer;
  int asked = 0;
  TimelineRunner runner(
      [&]() -> std::optional<TimelineDates> {
        ++asked;
        return TimelineDates{{at(0), at(300)}, at(60)};
      },
      [](std::size_t) {}, clock, timer);
  runner.reload();
  clock.set(FakeWallClock::Exact(at(10)));
  runner.reload();  // the app's reload signal
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(timer.waits.back(), 50s);

  clock.set(FakeWallClock::Exact(at(-3600)));  // the wall clock went back an hour
  timer.fire();
  EXPECT_EQ(asked, 3) << "the wake asked for a new timeline";
}

TEST(TimelineRunner, WithoutATimelineItAsksAgainAMinuteLater) {
  FakeWallClock clock{FakeWallClock::Exact(at(0))};
  FakeTimer timer;
  int asked = 0;
  int shown = 0;
  TimelineRunner runner(
      [&]() -> std::optional<TimelineDates> {
        ++asked;
        return std::nullopt;
      },
      [&](std::size_t) { ++shown; }, clock, timer);
  runner.reload();
  EXPECT_EQ(timer.waits.back(), TimelineRunner::retryAfter);
  timer.fire();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(shown, 0);
}

}  // namespace
}  // namespace vorbel
