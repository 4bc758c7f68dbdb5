// Pictures of the run card and the review charts, dark and light, kept as test artifacts.
#include "MonitorUI/PictureSheet.h"
#include "MonitorUI/Review/RunPerformanceCard.h"
#include "MonitorUI/Review/RunPlots.h"
#include "MonitorUI/Review/RunReviewDetail.h"

#include "../../Platform/Base/TempFolder.h"
#include "../MachineFixtures.h"
#include "Platform/Base/FakeClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorbel {
namespace {

// Builds one fixed recording, loads it into a review and draws the run card, the charts and the
// review detail from it in both colour schemes. LoadedReview runs the import through its hand-run
// main executor, so the recording has arrived before a test selects index 4. The data is shaped
// for that choice: requests start 20 s apart, indices 4 and 5 lose 6 from their rate and are
// marked slow, and sample 3 of index 4 alone holds a swap write.
RecordedComparison recording() {
  RecordedComparison c;
  for (int i = 0; i < 6; ++i) {
    RecordedRequest r;
    r.start = WallTime(std::chrono::seconds(1'714'557'600 + 20 * i));
    r.completionMs = 12'000 + 500 * i;
    r.rate = 40 - (i > 3 ? 6 : 0) + std::sin(i);
    for (int j = 0; j < 6; ++j) {
      // Samples stand at 0 to 10 s, inside the shortest completion of 12 s, while the GPU clock
      // falls from 1300 to 1100 MHz.
      r.samples.push_back({.elapsedMs = 2000 * j,
                           .gpuClockMHz = 1300 - 40.0 * j,
                           .swapWriteBytesPerSecond = (i == 4 && j == 3) ? std::optional(2.0 * 1048576) : std::nullopt});
    }
    c.runs.push_back(r);
    c.trends.push_back(i < 4 ? RecordedComparison::Trend::baseline : RecordedComparison::Trend::slow);
  }
  c.baselineMedian = 40;
  return c;
}

// A review that has imported the recording above.
struct LoadedReview {
  // Members are built in this order and destroyed in reverse: defaults needs the folder's path,
  // and review needs the four members above it.
  testing::TempFolder store;
  DefaultsStore defaults{"com.kelmora.vorbel", store.path()};
  ManualExecutor main;
  FakeClock clock;
  FakeWallClock wall;
  RunReview review{{defaults, main, clock, wall, nullptr, nullptr, false,
                    [](const std::filesystem::path&, bool, std::stop_token) -> Expected<RecordedComparison, RecordedRequestFailure> {
                      return recording();
                    }}};

  LoadedReview() {
    review.importFolder(store.path(), true);
    // The import's result is handed over on main, so it must run before a test selects a request.
    // A constructor cannot use ASSERT_TRUE, which returns on failure.
    EXPECT_TRUE(main.waitForWork());
    main.runUntilIdle();
  }
};

TEST(ReviewPictures, RunCardAndCharts) {
  LoadedReview loaded;
  RunReview& review = loaded.review;
  review.select(4);
  View sheet = test_support::schemesSideBySide([&](ColorScheme) {
    return VStack(HorizontalAlignment::leading, 16,
                  {View(RunPerformanceCard{&review, std::nullopt, [] {}}).frame(FixedFrame{.width = 376}),
                   View(RunPlots{recording(), 4, 3, [](int, int) {}}).frame(FixedFrame{.width = 640})});
  });
  ASSERT_FALSE(test_support::writePicture(sheet, "monitorui-review-card-and-charts.png").isNull());
  const auto content = RunPerformanceCard{&review, std::nullopt, {}}.content();
  ASSERT_TRUE(content);
  EXPECT_EQ(content->label, "Recorded request 5 \u00B7 Finished");
  // The recorded samples carry no thermal or memory word, so both read as unknown.
  EXPECT_EQ(content->lines.back().text, "At last sample \u00B7 thermal unknown, memory unknown");
}

TEST(ReviewPictures, ReviewWindowContent) {
  LoadedReview loaded;
  RunReview& review = loaded.review;
  review.select(4);
  View sheet = test_support::schemesSideBySide(
      [&](ColorScheme) { return View(RunReviewDetail{&review}).frame(FixedFrame{.width = 700}); });
  ASSERT_FALSE(test_support::writePicture(sheet, "monitorui-review-window.png").isNull());
}

}  // namespace
}  // namespace vorbel
