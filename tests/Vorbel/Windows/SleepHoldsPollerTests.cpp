/*
 * Checks when the poller reads the sleep holds and what it hands on, with a fake clock and a
 * hand-run main executor in place of real time. A reading is taken away from the test's thread,
 * posted to `main`, and reaches `stored` once the test runs that executor. The tests therefore
 * wait until the poller sleeps on the clock before they run `main`, and move the clock by 30
 * seconds to bring on the next reading.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "Platform/Base/FakeClock.h"
#include "Vorbel/Windows/SleepHoldsPoller.h"

namespace vorbel {
namespace {

SleepHolds heldBy(std::string name) {
  return SleepHolds{{SleepHolds::Row{42, std::move(name), std::nullopt, {SleepHolds::Kind::macAwake}}}, false};
}

class SleepHoldsPollerTest : public ::testing::Test {
 protected:
  // Each reading answers the next name, or nothing while the reader fails.
  std::optional<SleepHolds> read() {
    // The poller calls this from its own thread, so the lock guards `reads` and `fails` against
    // the test's thread.
    std::lock_guard lock(mutex);
    ++reads;
    changed.notify_all();
    if (fails) return std::nullopt;
    return heldBy("reader " + std::to_string(reads));
  }
  bool waitForReads(int count) {
    std::unique_lock lock(mutex);
    // The limit of 10 seconds is real time, so a poller that never reads fails the test instead of
    // hanging it.
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return reads >= count; });
  }

  FakeClock clock;
  ManualExecutor main;
  std::vector<SleepHoldsReading> stored;
  std::mutex mutex;
  std::condition_variable changed;
  int reads = 0;
  bool fails = false;
  SleepHoldsPoller poller{[this] { return read(); }, [this](auto holds) { stored.push_back(holds); }, clock, main};
};

TEST_F(SleepHoldsPollerTest, ReadsAtOnceThenEveryThirtySecondsOnTheContinuousClock) {
  poller.setRunning(true);
  poller.setRunning(true);  // already running: nothing more
  ASSERT_TRUE(clock.waitForSleepers(1));
  main.runUntilIdle();
  EXPECT_EQ(stored, (std::vector<SleepHoldsReading>{heldBy("reader 1")}));
  EXPECT_EQ(clock.sleeps().front(), (FakeClock::Sleep{clock.now() + std::chrono::seconds(30), Duration::zero()}));

  clock.advance(std::chrono::seconds(30));
  // The second read shows the new round has begun; the sleeper awaited next shows it has posted
  // its result.
  ASSERT_TRUE(waitForReads(2));
  ASSERT_TRUE(clock.waitForSleepers(1));
  main.runUntilIdle();
  EXPECT_EQ(stored.back(), SleepHoldsReading(heldBy("reader 2")));
}

TEST_F(SleepHoldsPollerTest, StoppingClearsAtOnceAndStartingAgainReadsWithoutWaiting) {
  poller.setRunning(true);
  ASSERT_TRUE(clock.waitForSleepers(1));
  main.runUntilIdle();
  poller.setRunning(false);
  poller.setRunning(false);  // stopped already: nothing more
  // Stopping stores the not-read-yet value without `main` being run, and stopping twice stores it
  // once.
  EXPECT_EQ(stored, (std::vector<SleepHoldsReading>{heldBy("reader 1"), SleepHoldsNotReadYet{}}));
  EXPECT_FALSE(poller.isRunning());

  poller.setRunning(true);
  ASSERT_TRUE(waitForReads(2));
  ASSERT_TRUE(clock.waitForSleepers(1));
  main.runUntilIdle();
  EXPECT_EQ(stored.back(), SleepHoldsReading(heldBy("reader 2")));
  poller.setRunning(false);
}

TEST_F(SleepHoldsPollerTest, AFailedReadIsStoredAsUnreadableAndTheNextGoodOneReplacesIt) {
  fails = true;
  poller.setRunning(true);
  ASSERT_TRUE(clock.waitForSleepers(1));
  main.runUntilIdle();
  EXPECT_EQ(stored, (std::vector<SleepHoldsReading>{SleepHoldsUnreadable{}}));

  {
    // The poller's thread is alive by now, so the flag is changed under the lock.
    std::lock_guard lock(mutex);
    fails = false;
  }
  clock.advance(std::chrono::seconds(30));
  ASSERT_TRUE(waitForReads(2));
  ASSERT_TRUE(clock.waitForSleepers(1));
  main.runUntilIdle();
  EXPECT_EQ(stored.back(), SleepHoldsReading(heldBy("reader 2")));
  poller.setRunning(false);
  EXPECT_EQ(stored.back(), SleepHoldsReading(SleepHoldsNotReadYet{}));
}

TEST_F(SleepHoldsPollerTest, AReadingThatArrivesAfterTheStopIsDropped) {
  poller.setRunning(true);
  ASSERT_TRUE(clock.waitForSleepers(1));
  // The reading is on its way to the main thread when the window goes away.
  poller.setRunning(false);
  // Runs the reading posted before the stop; it must not land after the cleared value.
  main.runUntilIdle();
  EXPECT_EQ(stored, (std::vector<SleepHoldsReading>{SleepHoldsNotReadYet{}}));
}

}  // namespace
}  // namespace vorbel
