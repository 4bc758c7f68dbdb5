#include <gtest/gtest.h>

#include <atomic>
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
    const auto start = startOllamaOffMain(main, [&] {
      launchedOffMain = std::this_thread::get_id() != mainThread;
      return outcome;
    });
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
  EXPECT_FALSE(startOllamaOffMain(main, nullptr));
}

}  // namespace
}  // namespace vorbel
