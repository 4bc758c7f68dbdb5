// Background bodies on kept workers: cancelled and waited for by their handles, workers reused.
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace vorbel {
namespace {

using namespace std::chrono_literals;

TEST(WorkerPool, DroppingAHandleCancelsItsBodyAndWaitsForIt) {
  WorkerPool pool;
  FakeClock clock;
  std::atomic<bool> sawStop{false};
  {
    PooledTask task = pool.start([&](std::stop_token stop) {
      clock.sleepFor(1h, 0ms, stop);
      sawStop = stop.stop_requested();
    });
    ASSERT_TRUE(clock.waitForSleepers(1));
    EXPECT_TRUE(task.isRunning());
  }
  EXPECT_TRUE(sawStop);
  // Replacing a handle cancels the body it held.
  std::atomic<bool> firstStopped{false};
  PooledTask task = pool.start([&](std::stop_token stop) {
    clock.sleepFor(1h, 0ms, stop);
    firstStopped = true;
  });
  ASSERT_TRUE(clock.waitForSleepers(1));
  task = pool.start([](std::stop_token) {});
  EXPECT_TRUE(firstStopped);
}

TEST(WorkerPool, BodiesRunSideBySideAndFinishedWorkersAreReused) {
  WorkerPool pool;
  FakeClock clock;
  std::atomic<int> woke{0};
  auto sleeper = [&](std::stop_token stop) {
    if (clock.sleepFor(1s, 0ms, stop)) ++woke;
  };
  PooledTask a = pool.start(sleeper), b = pool.start(sleeper);
  ASSERT_TRUE(clock.waitForSleepers(2));  // both at once: one does not wait for the other
  clock.advance(1s);
  a.wait();
  b.wait();
  EXPECT_EQ(woke, 2);
  EXPECT_EQ(pool.workerCount(), 2u);
  // Restarted again and again, as a view's task is for every new id: no new worker.
  for (int i = 0; i < 20; ++i) {
    PooledTask t = pool.start(sleeper);
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(1s);
    t.wait();
  }
  EXPECT_EQ(pool.workerCount(), 2u);
  EXPECT_EQ(woke, 22);
}

}  // namespace
}  // namespace vorbel
