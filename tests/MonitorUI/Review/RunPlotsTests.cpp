// The review charts' time axis, picking, cursor and swap-write stepping.
#include "MonitorUI/Review/RunPlots.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

// Checks the chart calculations on small hand-built series, without drawing anything. request()
// places its samples one second apart from zero, and plots() sets the selection and the inspected
// sample directly, so an index may lie past the end. Chart times are seconds from the first
// request's start.
RecordedRequest request(double startSeconds, std::int64_t completionMs, std::vector<std::optional<double>> swapWrites = {}) {
  RecordedRequest r;
  r.start = WallTime(std::chrono::milliseconds(std::int64_t(startSeconds * 1000)));
  r.completionMs = completionMs;
  for (std::size_t j = 0; j < swapWrites.size(); ++j) {
    r.samples.push_back({.elapsedMs = std::int64_t(j) * 1000, .swapWriteBytesPerSecond = swapWrites[j]});
  }
  return r;
}

RunPlots plots(std::vector<RecordedRequest> runs, int selection = 0, int sampleIndex = 0) {
  RunPlots p;
  p.report.runs = std::move(runs);
  p.selection = selection;
  p.sampleIndex = sampleIndex;
  return p;
}

TEST(RunPlots, TheTimeAxisStartsAtTheFirstRequestAndSpansAtLeastASecond) {
  EXPECT_EQ(plots({request(100, 400)}).timeDomain(), (PointChart::Domain{0, 1}));
  // The second request finishes at 105 + 15 = 120 s, which is 20 s after the first one started.
  EXPECT_EQ(plots({request(100, 10'000), request(105, 15'000)}).timeDomain(), (PointChart::Domain{0, 20}));
  EXPECT_EQ(plots({}).timeDomain(), (PointChart::Domain{0, 1}));
}

TEST(RunPlots, APickTakesTheNearestFinishAndTiesKeepTheEarlierRequest) {
  const RunPlots p = plots({request(0, 10'000), request(10, 10'000)});
  // The finishes stand at 10 s and 20 s: 15 is 5 s from both and keeps index 0, while 16 is 6 s
  // and 4 s away and takes index 1.
  EXPECT_EQ(p.nearestRequest(15), 0);
  EXPECT_EQ(p.nearestRequest(16), 1);
  EXPECT_EQ(p.nearestRequest(-5), 0);
}

TEST(RunPlots, TheCursorStandsOnTheInspectedSampleOrTheCompletion) {
  const auto five = request(0, 9000, {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(plots({request(0, 1000), five}, 1, 9).cursorTime(), 4);  // clamped to the 5th sample
  // Without samples the cursor falls back to the completion, 2500 ms.
  EXPECT_EQ(plots({request(0, 2500)}, 0, 0).cursorTime(), 2.5);
}

TEST(RunPlots, SwapWritesStepForwardAndWrapRound) {
  RunPlots p = plots({request(0, 5000, {0.0, 0.0, std::nullopt, 2e6}),
                      request(10, 5000, {1.0, 0.0, 0.0, 0.0, 3.0})},
                     1, 0);
  // Events are ordered by request, then by sample. The step takes the first one strictly after the
  // current position, so standing on {1, 0} leads to {1, 4}, and from there round to {0, 3}.
  const std::vector<RunPlots::Event> events{{0, 3}, {1, 0}, {1, 4}};
  EXPECT_EQ(p.swapWriteEvents(), events);  // 0 bytes a second is no event
  EXPECT_EQ(p.nextSwapWrite(), (RunPlots::Event{1, 4}));
  p.sampleIndex = 4;
  EXPECT_EQ(p.nextSwapWrite(), (RunPlots::Event{0, 3}));
  p.sampleIndex = 9;  // compared as stored, past the last sample
  p.selection = 0;
  // Position {0, 9} already lies past {0, 3}, so the step goes on to the next request. Clamping to
  // sample 3 first would give the same answer here.
  EXPECT_EQ(p.nextSwapWrite(), (RunPlots::Event{1, 0}));
  EXPECT_EQ(plots({request(0, 1000)}).nextSwapWrite(), std::nullopt);
}

}  // namespace
}  // namespace vorbel
