// The recorded-request review's texts: number formats, the steppers, the timings, the sample line and the
// warm baseline block.
#include "MonitorUI/Review/RunReviewDetail.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using Trend = RecordedComparison::Trend;

// Checks the review's texts by calling the formatting functions with hand-built records, so no
// window or import is involved. The number formats come first, and the later tests meet them again
// inside whole lines. A missing value shows as a dash, while the words and units around it stay.
TEST(RunReviewDetail, NumberFormats) {
  EXPECT_EQ(decodeRateText(41.2351), "41.235");
  EXPECT_EQ(decodeRateText(std::nullopt), "\u2013");
  EXPECT_EQ(tenthsText(812.46), "812.5");
  EXPECT_EQ(tenthsText(812), "812");
  EXPECT_EQ(tenthsText(811.96), "812");  // rounds up to a whole number: no fraction digit
  EXPECT_EQ(swapWriteText(1'572'864), "1.50 MiB/s");
  EXPECT_EQ(swapWriteText(std::nullopt), "\u2013");
}

TEST(RunReviewDetail, CursorClampsAnIndexPastTheEnd) {
  struct Case {
    int index, count;
    std::string text;
    bool back, forward;
    int previous;
  };
  // Index 7 of 3 is clamped to 2 before anything is derived from it: the text says 3 of 3, forward
  // is off and previous is 1, not 6. At the first sample previous stays 0.
  for (const Case& c : std::vector<Case>{{7, 3, "Sample 3 of 3", true, false, 1},
                                         {0, 1, "Sample 1 of 1", false, false, 0},
                                         {1, 3, "Sample 2 of 3", true, true, 0}}) {
    const ReviewCursor cursor{"Sample", c.index, c.count, {}};
    EXPECT_EQ(cursor.positionText(), c.text);
    EXPECT_EQ(cursor.canGoBack(), c.back) << c.text;
    EXPECT_EQ(cursor.canGoForward(), c.forward) << c.text;
    EXPECT_EQ(cursor.previous(), c.previous) << c.text;
  }
}

TEST(RunReviewDetail, TimingsShowADashForWhatIsMissing) {
  RecordedRequest r;
  r.requestMs = 100;
  r.loadMs = 812.46;
  // The first-visible wait needs both the request time and the visible time; with requestMs alone
  // it is still a dash.
  EXPECT_EQ(RunReviewDetail::timings(r), "Load 812.5 ms \u00B7 Prompt \u2013 ms \u00B7 First-visible wait \u2013 ms");
  r.visibleMs = 350;
  r.promptMs = 12;
  // The wait is counted from the request, not from the run's start: 350 - 100 = 250 ms.
  EXPECT_EQ(RunReviewDetail::timings(r), "Load 812.5 ms \u00B7 Prompt 12 ms \u00B7 First-visible wait 250 ms");
}

TEST(RunReviewDetail, SampleLineCountsFromTheFirstRequestAndNamesOnlyKnownWords) {
  RecordedComparison c;
  c.runs.resize(2);
  c.runs[0].start = WallTime(std::chrono::seconds(1000));
  RecordedRequest& r = c.runs[1];
  r.start = WallTime(std::chrono::seconds(1010));
  r.requestMs = 500;
  r.samples = {{.elapsedMs = 250, .thermalPressure = "nominal", .memoryPressureLevel = "warn"},
               {.elapsedMs = 1750,
                .gpuClockMHz = 1296.04,
                .thermalPressure = "Nominal",
                .swapWriteBytesPerSecond = 1'572'864,
                .swapUsedGiB = 2.5}};
  // The run starts 10 s after the first one, so a sample at 250 ms stands at 10.25 s. Against the
  // request at 500 ms it is 0.25 s early; the plus sign is fixed text before the signed number,
  // hence "+-".
  EXPECT_EQ(RunReviewDetail::sampleLine(c, r, 0),
            "At 10.25 s (+-0.25 s from request) \u00B7 GPU \u2013 MHz \u00B7 thermal nominal \u00B7 memory warn \u00B7 swap "
            "used \u2013 GiB \u00B7 writes \u2013");
  // An index past the end shows the last sample; letter case decides whether a word is known.
  EXPECT_EQ(RunReviewDetail::sampleLine(c, r, 7),
            "At 11.75 s (+1.25 s from request) \u00B7 GPU 1296 MHz \u00B7 thermal unknown \u00B7 memory unknown \u00B7 "
            "swap used 2.5 GiB \u00B7 writes 1.50 MiB/s");
}

TEST(RunReviewDetail, BaselineBlock) {
  RecordedComparison c;
  // Run 1 keeps no rate, so the cases below can show a listed request without a number.
  c.runs.resize(3);
  c.runs[0].rate = 41.5;
  c.runs[2].rate = 39.25;
  struct Case {
    std::vector<std::int64_t> indices;
    std::optional<double> median;
    bool confirmed;
    std::int64_t skipped;
    std::vector<std::string> lines;
  };
  // With no indices the block gives a reason: skipped files, no eligible requests, or unconfirmed
  // isolation. With indices but no median it counts towards five. With a median it gives the range
  // from the rates that exist, 39.250 to 41.500, and prints the median as stored: 40.000, not the
  // 40.375 midway between them.
  const std::vector<Case> cases{
      {{}, std::nullopt, true, 1, {"Some files could not be read. A complete series is required."}},
      {{}, std::nullopt, true, 0, {"No eligible isolated warm requests."}},
      {{}, std::nullopt, false, 0, {"Isolation unconfirmed. Request measurements only."}},
      {{0, 1}, std::nullopt, true, 0, {"#1  41.500   #2  \u2013", "Collecting baseline \u00B7 2 of 5 matched requests"}},
      {{0, 1, 2},
       40.0,
       true,
       0,
       {"#1  41.500   #2  \u2013   #3  39.250",
        "Warm range 39.250 to 41.500 tok/s \u00B7 median 40.000. At least three consecutive requests below their range "
        "over 30 seconds mark a sustained slowdown."}},
  };
  for (const Case& k : cases) {
    // Each case sets all four fields again, so nothing but the runs carries over from the case
    // before.
    c.baselineIndices = k.indices;
    c.baselineMedian = k.median;
    c.confirmed = k.confirmed;
    c.skippedFiles = k.skipped;
    EXPECT_EQ(RunReviewDetail::baselineLines(c), k.lines);
  }
}

}  // namespace
}  // namespace vorbel
