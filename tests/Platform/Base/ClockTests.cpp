/*
 * Checks that clocks move forward, that a sleep returns true at its deadline and false when
 * cancelled, and that wall time rounds to milliseconds. The system clocks are tested with real,
 * short waits; the FakeClock tests start a Task, wait until it sleeps, and then advance the time
 * or cancel. The last tests use such a sleeper to show when a Task stops and joins its thread.
 */
#include "Platform/Base/Clock.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/Task.h"
#include "Platform/Base/WallClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace vorbel {
namespace {

using namespace std::chrono_literals;

TEST(SystemClock, EachKernelClockMovesForward) {
  // The list type is spelled out because the addresses have different pointer types, from which a
  // plain braced list could not deduce one.
  for (const Clock* clock : std::initializer_list<const Clock*>{
           &ContinuousClock::shared(), &SuspendingClock::shared(), &RawClock::shared()}) {
    const Instant a = clock->now();
    const Instant b = clock->now();
    EXPECT_LE(a, b);
    EXPECT_GT(a.time_since_epoch().count(), 0);
  }
}

TEST(SystemClock, SleepEndsAtTheDeadlineOnEveryClock) {
  for (const Clock* clock : std::initializer_list<const Clock*>{
           &ContinuousClock::shared(), &SuspendingClock::shared(), &RawClock::shared()}) {
    const Instant deadline = clock->now() + 2ms;
    EXPECT_TRUE(clock->sleepUntil(deadline, 0ms, {}));
    EXPECT_GE(clock->now(), deadline);
    EXPECT_TRUE(clock->sleepUntil(clock->now() - 1s, 0ms, {}));  // past deadline: at once
  }
}

TEST(SystemClock, CancellationEndsALongSleep) {
  for (const Clock* clock : std::initializer_list<const Clock*>{
           &ContinuousClock::shared(), &RawClock::shared()}) {
    // Declared before the task, so it is destroyed after the task has joined the thread that sets
    // it.
    std::promise<bool> result;
    Task sleeper([&](std::stop_token stop) {
      result.set_value(clock->sleepUntil(clock->now() + 1h, 0ms, stop));
    });
    sleeper.cancel();
    EXPECT_FALSE(result.get_future().get());  // hangs (and times out) if cancel does nothing
  }
}

// A thread keeps what it sleeps on: a cancelled sleep must leave neither its wake-up nor its
// timer behind for the next sleep on that thread.
TEST(SystemClock, SleepsAfterACancelledOneOnTheSameThreadWaitAndCancelAsBefore) {
  const Clock& clock = ContinuousClock::shared();
  std::promise<bool> firstEnded;
  std::promise<void> firstSeen;
  std::promise<bool> lastEnded;
  // The task's own token stays stopped after the first cancel, so the last sleep needs a stop
  // source of its own.
  std::stop_source last;
  Task sleeper([&](std::stop_token stop) {
    firstEnded.set_value(clock.sleepUntil(clock.now() + 1h, 0ms, stop));
    firstSeen.get_future().wait();
    const Instant deadline = clock.now() + 20ms;
    // The empty token can never be stopped, so a return before the deadline would mean that the
    // first sleep's wake-up was still pending.
    const bool reached = clock.sleepUntil(deadline, 0ms, {});
    EXPECT_TRUE(reached);
    EXPECT_GE(clock.now(), deadline);
    lastEnded.set_value(clock.sleepUntil(clock.now() + 1h, 0ms, last.get_token()));
  });
  sleeper.cancel();
  EXPECT_FALSE(firstEnded.get_future().get());
  firstSeen.set_value();
  // May come before the last sleep has begun; a token that is already stopped must end it just the
  // same.
  last.request_stop();
  EXPECT_FALSE(lastEnded.get_future().get());
}

TEST(SystemClock, AlreadyCancelledSleepReturnsAtOnce) {
  std::stop_source source;
  source.request_stop();
  EXPECT_FALSE(ContinuousClock::shared().sleepFor(1h, 0ms, source.get_token()));
}

TEST(WallClock, ReadingsRoundToTheNearestMillisecondHalvesAwayFromZero) {
  struct Case {
    std::chrono::nanoseconds sinceEpoch;
    std::int64_t milliseconds;
  };
  // The halves tell this rule from others: 2.5 ms must give 3, where rounding halves to even gives
  // 2, and -2.5 ms must give -3, where adding a half and rounding down gives -2.
  for (const Case& c : {Case{2500us, 3}, Case{-2500us, -3}, Case{2499999ns, 2}, Case{-2499999ns, -2},
                        Case{1500us, 2}, Case{-500us, -1}, Case{499999ns, 0}, Case{7ms, 7}}) {
    const FakeWallClock::Exact reading(c.sinceEpoch);
    EXPECT_EQ(nearestWallTime(reading).time_since_epoch().count(), c.milliseconds) << c.sinceEpoch.count();
    EXPECT_EQ(FakeWallClock(reading).now(), nearestWallTime(reading));
  }
}

TEST(FakeClock, SleeperWakesOnlyWhenTimeReachesTheDeadline) {
  FakeClock clock;
  const Instant start = clock.now();
  std::atomic<bool> woke{false};
  Task sleeper([&](std::stop_token stop) {
    woke = clock.sleepUntil(start + 1s, 100ms, stop);
  });
  // Makes sure the thread is really asleep; otherwise the check that it has not woken could pass
  // merely because it had not started.
  ASSERT_TRUE(clock.waitForSleepers(1));
  clock.advance(999ms);
  EXPECT_TRUE(clock.waitForSleepers(1));  // still asleep just before the deadline
  EXPECT_FALSE(woke);
  clock.advance(1ms);
  sleeper.wait();
  EXPECT_TRUE(woke);
  EXPECT_EQ(clock.sleeps(), (std::vector<FakeClock::Sleep>{{start + 1s, 100ms}}));
}

TEST(FakeClock, CancelledSleeperReturnsFalse) {
  FakeClock clock;
  // Starts at -1 so that 0 proves the sleep returned false, not that the task never ran.
  std::atomic<int> result{-1};
  Task sleeper([&](std::stop_token stop) { result = clock.sleepFor(1h, 0ms, stop) ? 1 : 0; });
  ASSERT_TRUE(clock.waitForSleepers(1));
  sleeper.cancel();
  sleeper.wait();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(clock.sleeperCount(), 0u);
}

TEST(Task, DestroyingATaskCancelsAndJoinsIt) {
  std::atomic<bool> sawStop{false};
  FakeClock clock;
  {
    Task task([&](std::stop_token stop) {
      clock.sleepFor(1h, 0ms, stop);
      sawStop = stop.stop_requested();
    });
    // Fake time stands still, so the sleep can end only if leaving this scope requests a stop; the
    // flag is read after the join.
    ASSERT_TRUE(clock.waitForSleepers(1));
  }
  EXPECT_TRUE(sawStop);
}

TEST(Task, MoveAssignmentCancelsTheTaskItReplaces) {
  FakeClock clock;
  std::atomic<bool> firstStopped{false};
  Task task([&](std::stop_token stop) {
    clock.sleepFor(1h, 0ms, stop);
    firstStopped = true;
  });
  ASSERT_TRUE(clock.waitForSleepers(1));
  // The flag is set after the old task's sleep, so finding it true right after this line shows
  // that the assignment waited for that thread.
  task = Task([](std::stop_token) {});
  EXPECT_TRUE(firstStopped);
}

}  // namespace
}  // namespace vorbel
