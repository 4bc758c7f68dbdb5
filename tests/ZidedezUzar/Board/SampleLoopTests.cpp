#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "Platform/Base/FakeClock.h"
#include "ZidedezUzar/Board/SampleLoop.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;

// A fake clock that lets the test wait until the loop has asked for its n-th sleep, which
// FakeClock's sleeper count cannot tell when a sleep returns at once.
class SteppedClock final : public Clock {
 public:
  Instant now() const override { return fake.now(); }
  bool sleepUntil(Instant deadline, Duration tolerance, std::stop_token stop) const override {
    {
      std::lock_guard lock(mutex_);
      asked_.push_back({deadline, tolerance});
    }
    changed_.notify_all();
    return fake.sleepUntil(deadline, tolerance, std::move(stop));
  }
  // Blocks until `count` sleeps were asked for; false after 10 s of real time.
  bool waitForSleeps(std::size_t count) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return asked_.size() >= count; });
  }
  std::vector<Instant> deadlines() const {
    std::lock_guard lock(mutex_);
    std::vector<Instant> result;
    for (const auto& sleep : asked_) result.push_back(sleep.deadline);
    return result;
  }
  std::vector<FakeClock::Sleep> sleeps() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

  FakeClock fake;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable std::vector<FakeClock::Sleep> asked_;
};

struct Counter {
  int value = 0;
};

// A sampling function that counts its calls, optionally takes fake time, and reports the
// count with the tick it was given.
struct Tick {
  int count;
  WallTime at;
  bool operator==(const Tick&) const = default;
};

class SampleLoopTest : public ::testing::Test {
 protected:
  auto start(Duration interval, std::function<Duration(int)> takes = [](int) { return 0s; },
             std::function<bool(int)> reports = [](int) { return true; }) {
    return SampleLoop::stream(
        interval, clock, [this] { ++statesMade; return Counter{}; },
        [this, takes, reports](Counter& state, WallTime at, std::stop_token) -> std::optional<Tick> {
          const int count = ++state.value;
          samplesTaken = count;
          clock.fake.advance(takes(count));
          if (!reports(count)) return std::nullopt;
          return Tick{count, at};
        },
        wall);
  }

  Instant t0() const { return Instant(1000s); }

  SteppedClock clock;
  FakeWallClock wall{WallTime(1'700'000'000'000ms)};
  std::atomic<int> statesMade{0};
  std::atomic<int> samplesTaken{0};
};

TEST_F(SampleLoopTest, SamplesAtOnceThenOnAGridOneIntervalAfterTheFirstSampleFinished) {
  auto stream = start(1s, [](int count) { return count == 1 ? 300ms : 100ms; });
  ASSERT_TRUE(clock.waitForSleeps(1));
  EXPECT_EQ(stream.next(), (Tick{1, wall.now()}));  // before anyone read, and stamped
  EXPECT_EQ(statesMade, 1);
  for (int i = 0; i < 3; ++i) {
    clock.fake.advance(1s);
    ASSERT_TRUE(clock.waitForSleeps(2 + i));
  }
  // The first deadline counts from the end of the first sample; the time later samples take
  // does not push the grid back.
  EXPECT_EQ(clock.deadlines(), (std::vector<Instant>{t0() + 1300ms, t0() + 2300ms,
                                                     t0() + 3300ms, t0() + 4300ms}));
  EXPECT_EQ(statesMade, 1);
  for (const auto& sleep : clock.sleeps()) EXPECT_EQ(sleep.tolerance, 100ms);
}

TEST(SampleLoopDeadline, FollowsTheGridAndRestartsItWhenMoreThanAnIntervalBehind) {
  const Instant t(100s);
  struct Case {
    const char* name;
    std::optional<Instant> previous;
    Instant now;
    Instant expected;
  };
  for (const Case& c : {
           Case{"first tick", std::nullopt, t + 300ms, t + 1300ms},
           Case{"on time", t, t + 200ms, t + 1s},
           Case{"half an interval late", t, t + 1500ms, t + 1s},
           Case{"exactly one interval behind", t, t + 2s, t + 1s},
           Case{"more than one interval behind", t, t + 2500ms, t + 2500ms},
       }) {
    EXPECT_EQ(SampleLoop::nextDeadline(c.previous, c.now, 1s), c.expected) << c.name;
  }
}

TEST_F(SampleLoopTest, ASlowSampleIsFollowedAtOnceAndAVerySlowOneRestartsTheGrid) {
  // Sample 2 starts at its deadline t and takes 1.5 s: sample 3 follows at once (its
  // deadline t + 1 s has passed) and the grid stays: t + 2 s. Sample 4 takes 2.5 s: the
  // grid restarts at its end.
  auto stream = start(1s, [](int count) {
    if (count == 2) return Duration(1500ms);
    if (count == 4) return Duration(2500ms);
    return Duration(0s);
  });
  ASSERT_TRUE(clock.waitForSleeps(1));  // deadline t = 1001 s
  clock.fake.advance(1s);               // sample 2 runs from 1001 s to 1002.5 s
  ASSERT_TRUE(clock.waitForSleeps(3));  // slept until 1002 s (passed), sample 3, sleeps until 1003 s
  clock.fake.advance(500ms);            // sample 4 runs from 1003 s to 1005.5 s
  ASSERT_TRUE(clock.waitForSleeps(5));  // restart: sleep until 1005.5 s passes at once, sample 5
  EXPECT_EQ(samplesTaken, 5);
  EXPECT_EQ(clock.deadlines(), (std::vector<Instant>{t0() + 1s, t0() + 2s, t0() + 3s,
                                                     t0() + 5500ms, t0() + 6500ms}));
}

TEST_F(SampleLoopTest, SamplesThatKeepOverrunningRunBackToBackAndRestartTheGridWhenTooFarBehind) {
  // Samples 2 to 6 take 1.5 s with an interval of 1 s; later ones take no time.
  auto stream = start(1s, [](int count) { return count >= 2 && count <= 6 ? 1500ms : 0ms; });
  ASSERT_TRUE(clock.waitForSleeps(1));
  clock.fake.advance(1s);
  ASSERT_TRUE(clock.waitForSleeps(8));
  // Each slow sample starts as soon as the one before ended; the lag behind the grid grows by
  // 0.5 s per sample and the grid restarts once it exceeds an interval (at 1005.5 s).
  EXPECT_EQ(clock.deadlines(),
            (std::vector<Instant>{t0() + 1s, t0() + 2s, t0() + 3s, t0() + 5500ms, t0() + 6500ms,
                                  t0() + 7500ms, t0() + 8500ms, t0() + 9500ms}));
  EXPECT_EQ(samplesTaken, 8);
}

TEST_F(SampleLoopTest, ASlowConsumerGetsOnlyTheNewestUpdate) {
  auto stream = start(1s);
  ASSERT_TRUE(clock.waitForSleeps(1));
  for (int i = 0; i < 10; ++i) {
    clock.fake.advance(1s);
    ASSERT_TRUE(clock.waitForSleeps(2 + i));
  }
  EXPECT_EQ(stream.tryNext().value().count, 11);
  EXPECT_EQ(stream.tryNext(), std::nullopt);
  clock.fake.advance(1s);
  EXPECT_EQ(stream.next().value().count, 12);
}

TEST_F(SampleLoopTest, ASampleWithNothingToReportYieldsNothingAndKeepsTheCadence) {
  auto stream = start(1s, [](int) { return 0s; }, [](int count) { return count == 3; });
  ASSERT_TRUE(clock.waitForSleeps(1));
  EXPECT_EQ(stream.tryNext(), std::nullopt);
  clock.fake.advance(1s);
  ASSERT_TRUE(clock.waitForSleeps(2));
  EXPECT_EQ(stream.tryNext(), std::nullopt);
  EXPECT_FALSE(stream.isFinished());
  clock.fake.advance(1s);
  EXPECT_EQ(stream.next().value().count, 3);
  ASSERT_TRUE(clock.waitForSleeps(3));
  EXPECT_EQ(clock.deadlines(), (std::vector<Instant>{t0() + 1s, t0() + 2s, t0() + 3s}));
}

TEST_F(SampleLoopTest, StampsEachTickWithTheWallClockBeforeSampling) {
  auto stream = start(1s);
  const WallTime first = wall.now();
  ASSERT_EQ(stream.next().value().at, first);
  ASSERT_TRUE(clock.waitForSleeps(1));
  // The wall clock need not agree with the loop's clock; its reading is rounded to the nearest
  // millisecond, a half away from zero.
  wall.advance(1002500us);
  clock.fake.advance(1s);
  EXPECT_EQ(stream.next().value().at, first + 1003ms);
}

TEST_F(SampleLoopTest, CancellingTheStreamEndsTheLoopWithoutAnotherSample) {
  auto stream = start(1s);
  ASSERT_TRUE(clock.waitForSleeps(1));
  stream.cancel();
  stream.waitForEnd();  // the sleep under way fails and the loop returns
  EXPECT_TRUE(stream.isFinished());
  clock.fake.advance(5s);
  EXPECT_EQ(samplesTaken, 1);
  EXPECT_EQ(stream.next(), std::nullopt);
}

TEST_F(SampleLoopTest, ASampleUnderWayWhenCancelledFinishesAndTheLoopEndsAtItsSleep) {
  std::mutex gate;
  std::unique_lock held(gate);
  std::atomic<bool> inSample{false};
  auto stream = SampleLoop::stream(
      1s, clock, [] { return 0; },
      [&](int&, WallTime, std::stop_token stop) -> std::optional<int> {
        inSample = true;
        std::lock_guard wait(gate);  // blocks until the test lets go
        return stop.stop_requested() ? 2 : 1;
      },
      wall);
  while (!inSample) std::this_thread::yield();
  stream.cancel();
  held.unlock();
  stream.waitForEnd();
  EXPECT_EQ(clock.deadlines().size(), 1u);  // slept once more: that sleep failed at once
  EXPECT_EQ(stream.tryNext(), std::nullopt);
}

TEST_F(SampleLoopTest, DroppingTheStreamStopsAndJoinsTheLoop) {
  {
    auto stream = start(1s);
    ASSERT_TRUE(clock.waitForSleeps(1));
  }
  EXPECT_EQ(clock.fake.sleeperCount(), 0u);
  EXPECT_EQ(samplesTaken, 1);
}

}  // namespace
}  // namespace vorbel
