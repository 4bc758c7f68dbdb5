// Which rows the review's settings section shows, and what they say, as the review changes.
#include "MonitorUI/Review/RunReviewSettings.h"

#include "../../Platform/Base/TempFolder.h"
#include "Platform/Base/FakeClock.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

// Follows one review from fresh, through live following and a running import, to a failed import,
// and checks the settings rows at each stage. titles() names a row by its identifier, or by its
// title when it has none. The rows are asked for again after each change, because a list taken
// earlier describes the earlier state.
std::vector<std::string> titles(RunReview& review) {
  std::vector<std::string> out;
  for (const auto& row : RunReviewSettings::rows(review)) out.push_back(row.identifier.empty() ? row.title : row.identifier);
  return out;
}

TEST(RunReviewSettings, RowsFollowWhatTheReviewHolds) {
  testing::TempFolder store;
  DefaultsStore defaults("com.kelmora.vorbel", store.path());
  ManualExecutor main;
  FakeClock clock;
  FakeWallClock wall;
  RunReview review({defaults, main, clock, wall});
  // The order matters below, where row 0 is used as the live switch and row 1 as the pin switch.
  EXPECT_EQ(titles(review), (std::vector<std::string>{"run.live", "run.pin", "run.notify", "run.import"}));
  EXPECT_FALSE(RunReviewSettings::rows(review)[1].enabled);  // nothing selected, nothing pinned

  review.setCanFollow(true);
  RunReviewSettings::rows(review)[0].toggle(true);  // the live switch turns on following
  EXPECT_TRUE(review.showsLive());
  const auto rows = RunReviewSettings::rows(review);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[4].buttonTitle, "Follow Folder\u2026");

  testing::TempFolder empty;
  review.importFolder(empty.path(), false);
  // Taken before main runs, so the import's result cannot have been handed over yet and the last
  // row still says it is reading.
  auto reading = RunReviewSettings::rows(review);
  EXPECT_EQ(reading.back().title, "Reading recordings\u2026");
  EXPECT_EQ(reading.back().buttonTitle, "Close review");
  ASSERT_TRUE(main.waitForWork());
  // This delivers the result; a folder without recordings ends as a warning row.
  main.runUntilIdle();
  const auto failed = RunReviewSettings::rows(review);
  EXPECT_EQ(failed.back().kind, RunReviewSettings::Row::Kind::warning);
  EXPECT_EQ(failed.back().title,
            "Choose a folder of complete, real version 2 benchmark JSONL files (up to 512 files, 16 MB total).");
}

}  // namespace
}  // namespace vorbel
