/*
 * Checks that a start runs the launcher on a thread other than the main one and hands its outcome
 * back through the main executor, so the caller hears nothing until that executor runs. Without a
 * launcher, action() offers no start. finish() waits for a launch under way and makes later starts
 * do nothing. Promises, not sleeps, put the threads in order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "Vorbel/Services/OllamaStarter.h"

namespace vorbel {
namespace {

TEST(OllamaStarter, LaunchesOffTheMainThreadAndReportsOnItOnce) {
  for (OllamaLaunchResult outcome :
       {OllamaLaunchResult::started, OllamaLaunchResult::notInstalled, OllamaLaunchResult::failedToStart}) {
    ManualExecutor main;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<bool> launchedOffMain = false;
    OllamaStarter starter(main, [&] {
      launchedOffMain = std::this_thread::get_id() != mainThread;
      return outcome;
    });
    const auto start = starter.action();
    ASSERT_TRUE(start);
    std::vector<OllamaLaunchResult> reported;
    (*start)([&](OllamaLaunchResult result) { reported.push_back(result); });
    EXPECT_TRUE(reported.empty()) << "nothing is reported before the main thread runs";
    ASSERT_TRUE(main.waitForWork());
    main.runUntilIdle();
    EXPECT_TRUE(launchedOffMain);
    EXPECT_EQ(reported, std::vector<OllamaLaunchResult>{outcome});
  }
}

TEST(OllamaStarter, WithoutALauncherNothingIsOffered) {
  ManualExecutor main;
  EXPECT_FALSE(OllamaStarter(main, nullptr).action());
}

// At quit a start under way is waited for, so no thread of the starter outlives it or posts
// afterwards, and a later start does nothing.
TEST(OllamaStarter, FinishingWaitsForAStartUnderWayAndDropsItsResult) {
  ManualExecutor main;
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> launches = 0;
  std::atomic<bool> returned = false;
  OllamaStarter starter(main, [&] {
    // Only the first launch may set the promise, as setting it twice throws.
    if (++launches == 1) entered.set_value();
    released.wait();
    returned = true;
    return OllamaLaunchResult::started;
  });
  const auto start = starter.action();
  ASSERT_TRUE(start);
  int reported = 0;
  (*start)([&](OllamaLaunchResult) { ++reported; });
  entered.get_future().wait();
  // finish() blocks until the launcher returns, and the launcher waits for the release below, so
  // calling it on this thread would deadlock.
  std::future<bool> finished = std::async(std::launch::async, [&] {
    starter.finish();
    return returned.load();
  });
  release.set_value();
  EXPECT_TRUE(finished.get()) << "finishing returns only once the launch has";
  // Its result was handed over before the quit began, or dropped.
  const std::size_t pending = main.pendingCount();
  EXPECT_LE(pending, 1u);
  (*start)([&](OllamaLaunchResult) { ++reported; });
  // The start after finish() adds no task and, as the next check shows, no launch.
  EXPECT_EQ(main.pendingCount(), pending);
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(reported, 0);
}

}  // namespace
}  // namespace vorbel
