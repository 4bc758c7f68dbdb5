#include "Platform/Base/StoppableCondition.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace vorbel {
namespace {

// One waiter on a flag, woken by a notify or by a stop request.
struct Waiter {
  std::mutex mutex;
  StoppableCondition condition;
  bool ready = false;
  std::optional<bool> result;  // what the wait returned, once it has
  std::jthread thread;

  void start(std::stop_token stop) {
    thread = std::jthread([this, stop] {
      std::unique_lock lock(mutex);
      result = condition.wait(lock, stop, [this] { return ready; });
    });
  }
  void setReady() {
    {
      std::lock_guard lock(mutex);
      ready = true;
    }
    condition.notify_all();
  }
  std::optional<bool> finish() {
    thread.join();
    std::lock_guard lock(mutex);
    return result;
  }
};

TEST(StoppableCondition, AWaitEndsWhenItsConditionHoldsOrAStopComes) {
  {
    Waiter waiter;
    std::stop_source stop;
    waiter.start(stop.get_token());
    waiter.setReady();
    EXPECT_EQ(waiter.finish(), true);
  }
  {
    Waiter waiter;
    std::stop_source stop;
    waiter.start(stop.get_token());
    stop.request_stop();  // no notify: the request alone ends the wait
    EXPECT_EQ(waiter.finish(), false);
  }
  {
    Waiter waiter;
    waiter.start(std::stop_token());  // a wait that nothing can stop still sees its notify
    waiter.setReady();
    EXPECT_EQ(waiter.finish(), true);
  }
}

TEST(StoppableCondition, AStopAlreadyRequestedEndsTheWaitAtOnceUnlessTheConditionHolds) {
  for (const bool ready : {false, true}) {
    std::mutex mutex;
    StoppableCondition condition;
    std::stop_source stop;
    stop.request_stop();
    std::unique_lock lock(mutex);
    EXPECT_EQ(condition.wait(lock, stop.get_token(), [&] { return ready; }), ready);
    EXPECT_TRUE(lock.owns_lock());
  }
}

// A stop requested from another thread at any moment of a wait neither hangs nor is lost:
// also one whose callback runs while the waiter holds the mutex, checking its condition once
// the wait has its callback in place.
TEST(StoppableCondition, StopsRequestedAtAnyMomentAreNeverLost) {
  for (int round = 0; round < 500; ++round) {
    Waiter waiter;
    std::stop_source stop;
    waiter.start(stop.get_token());
    if (round % 2 == 0) std::this_thread::yield();
    stop.request_stop();
    EXPECT_EQ(waiter.finish(), false);
  }
  for (int round = 0; round < 200; ++round) {
    std::mutex mutex;
    StoppableCondition condition;
    std::stop_source stop;
    std::jthread requester;
    int checks = 0;
    std::unique_lock lock(mutex);
    const bool ready = condition.wait(lock, stop.get_token(), [&] {
      if (++checks == 2) {
        requester = std::jthread([&stop] { stop.request_stop(); });
        while (!stop.stop_requested()) std::this_thread::yield();
      }
      return false;
    });
    EXPECT_FALSE(ready);
    EXPECT_TRUE(lock.owns_lock());
    lock.unlock();
  }
}

}  // namespace
}  // namespace vorbel
