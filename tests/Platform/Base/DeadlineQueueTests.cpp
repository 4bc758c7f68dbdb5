// Deadlines on one kept thread: run in deadline order, close ones on one wake-up, an earlier
// one wakes the thread, cancelled ones never run.
#include "Platform/Base/DeadlineQueue.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/MainExecutor.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vorbel {
namespace {

using namespace std::chrono_literals;

const Instant t0 = Instant(1000s);

class DeadlineQueueTest : public ::testing::Test {
 protected:
  // An action that hands its number to the main actor, where `ran` records it.
  std::function<void()> record(int n) {
    return [this, n] { main_.post([this, n] { ran_.push_back(n); }); };
  }
  // Waits, bounded in real time, until the queue's thread has begun its `count`th sleep.
  void waitForSleep(std::size_t count) {
    auto limit = std::chrono::steady_clock::now() + 10s;
    while (clock_.sleeps().size() < count && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    ASSERT_EQ(clock_.sleeps().size(), count);
    ASSERT_TRUE(clock_.waitForSleepers(1));
  }

  FakeClock clock_{t0};
  ManualExecutor main_;
  std::vector<int> ran_;
  DeadlineQueue queue_{clock_, 50ms};
};

TEST_F(DeadlineQueueTest, RunsCloseDeadlinesOnOneWakeUpInDeadlineOrder) {
  auto first = queue_.schedule(t0 + 1s, record(1));
  auto third = queue_.schedule(t0 + 1040ms, record(3));
  auto second = queue_.schedule(t0 + 1020ms, record(2));
  auto later = queue_.schedule(t0 + 2s, record(4));
  waitForSleep(1);
  EXPECT_EQ(clock_.sleeps()[0].deadline, t0 + 1050ms);  // the earliest, as late as it may run
  clock_.set(t0 + 1050ms);
  waitForSleep(2);  // the three close ones ran, and the thread sleeps for the next
  EXPECT_EQ(clock_.sleeps()[1].deadline, t0 + 2050ms);
  main_.runUntilIdle();
  EXPECT_EQ(ran_, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(queue_.pendingCount(), 1u);
}

TEST_F(DeadlineQueueTest, AnEarlierDeadlineWakesTheThreadAndACancelledOneNeverRuns) {
  auto late = queue_.schedule(t0 + 10s, record(1));
  waitForSleep(1);
  auto early = queue_.schedule(t0 + 1s, record(2));
  waitForSleep(2);
  EXPECT_EQ(clock_.sleeps()[1].deadline, t0 + 1050ms);
  late.cancel();
  EXPECT_EQ(queue_.pendingCount(), 1u);
  clock_.set(t0 + 20s);
  ASSERT_TRUE(main_.waitForWork());
  main_.runUntilIdle();
  EXPECT_EQ(ran_, (std::vector<int>{2}));
  EXPECT_EQ(queue_.pendingCount(), 0u);
}

TEST_F(DeadlineQueueTest, GoingAwayEndsTheSleepingThread) {
  {
    DeadlineQueue queue(clock_);
    DeadlineQueue::Handle wait = queue.schedule(t0 + 1h, record(1));
    ASSERT_TRUE(clock_.waitForSleepers(1));
  }
  EXPECT_EQ(clock_.sleeperCount(), 0u);
  main_.runUntilIdle();
  EXPECT_TRUE(ran_.empty());
}

}  // namespace
}  // namespace vorbel
