// The fonts' configuration is loaded beside the start, not on the starting thread, and text
// drawn meanwhile waits for it.
#include "Platform/ViewKit/FontConfigurationPreload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace vorbel {
namespace {

TEST(FontConfigurationPreloadTest, LoadsOnAnotherThreadWithoutHoldingUpTheStart) {
  std::promise<void> released;
  std::shared_future<void> release = released.get_future().share();
  std::atomic<int> loads{0};
  std::thread::id loadedOn;
  FontConfigurationPreload preload([&] {
    loadedOn = std::this_thread::get_id();
    release.wait();
    ++loads;
  });
  // The constructor returned while the load still waits: the start goes on meanwhile.
  EXPECT_EQ(loads.load(), 0);
  released.set_value();
  preload.waitUntilLoaded();
  EXPECT_EQ(loads.load(), 1);
  EXPECT_NE(loadedOn, std::this_thread::get_id());
  preload.waitUntilLoaded();  // once more, at once
  EXPECT_EQ(loads.load(), 1);
}

// Text drawn while the load runs waits for it; with no preload alive, or its load ended, it
// goes on at once.
TEST(FontConfigurationPreloadTest, TextDrawnDuringTheLoadWaitsForIt) {
  FontConfigurationPreload::waitForLoadUnderWay();
  std::promise<void> released;
  std::shared_future<void> release = released.get_future().share();
  std::atomic<bool> loaded{false};
  {
    FontConfigurationPreload preload([&] {
      release.wait();
      loaded = true;
    });
    std::thread releaser([&] { released.set_value(); });
    FontConfigurationPreload::waitForLoadUnderWay();
    EXPECT_TRUE(loaded.load());
    releaser.join();
    FontConfigurationPreload::waitForLoadUnderWay();
  }
  FontConfigurationPreload::waitForLoadUnderWay();
}

}  // namespace
}  // namespace vorbel
