/*
 * Checks how a series of recorded benchmark requests is judged against its own warm start. The
 * first five comparable runs set a range and a median, and each later run gets a trend by its rate
 * and by what came before it. The helpers build runs from one parsed recording and change only
 * start and rate, so timing and speed can be laid out exactly. Other tests cover a series that
 * can't be compared at all, and finding a run again by its model digest.
 */
#include "ZidedezUzar/LocalAI/RecordedComparison.h"

#include <gtest/gtest.h>

#include "RecordingFixture.h"

namespace vorbel {
namespace {

using Trend = RecordedComparison::Trend;
using T = Trend;

// A comparable request sent at `startSeconds` (request 1 s in, completion 11 s in) at `rate`.
RecordedRequest run(double startSeconds, std::optional<double> rate) {
  // Parsed once and then copied for each run, so edits to one run never reach another. Both
  // dereferences assume that the fixture text parses.
  static const RecordedRequest base = **RecordedRequest::read(testing::Recording().text());
  RecordedRequest request = base;
  // Fractions of a millisecond are cut off by the cast.
  request.start = WallTime(std::chrono::milliseconds(static_cast<std::int64_t>(startSeconds * 1000)));
  request.rate = rate;
  return request;
}

// Runs every `spacing` seconds with the given rates; the first five set the range 40...48.
std::vector<RecordedRequest> series(const std::vector<std::optional<double>>& rates, double spacing = 12) {
  std::vector<RecordedRequest> runs;
  for (std::size_t i = 0; i < rates.size(); ++i) runs.push_back(run(static_cast<double>(i) * spacing, rates[i]));
  return runs;
}

// Sorted, these are 40, 42, 44, 46 and 48, which puts the median at 44.
const std::vector<std::optional<double>> warmBaseline{44, 40, 48, 42, 46};

// Puts the five baseline runs in front and returns only the trends after them, so expected lists
// line up with the given rates. The spacing applies to the baseline runs as well.
std::vector<Trend> trendsAfterBaseline(const std::vector<std::optional<double>>& rates, double spacing = 12) {
  std::vector<std::optional<double>> all = warmBaseline;
  all.insert(all.end(), rates.begin(), rates.end());
  const RecordedComparison comparison(series(all, spacing), true, 0);
  return std::vector<Trend>(comparison.trends.begin() + 5, comparison.trends.end());
}

// Four runs are too few, so there is no median yet and all stay baseline. Both ends of the range
// belong to it: 48 is within, while 48.1 is above and 39.9 is below.
TEST(RecordedComparison, BaselineSetsTheWarmRange) {
  const RecordedComparison four(series({44, 40, 48, 42}), true, 0);
  EXPECT_EQ(four.trends, (std::vector<Trend>(4, T::baseline)));
  EXPECT_EQ(four.baselineMedian, std::nullopt);

  const RecordedComparison comparison(series({44, 40, 48, 42, 46, 48, 48.1, 39.9}), true, 0);
  EXPECT_EQ(comparison.baselineMedian, 44);
  EXPECT_EQ(comparison.baselineIndices, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(std::vector<Trend>(comparison.trends.begin() + 5, comparison.trends.end()),
            (std::vector<Trend>{T::within, T::above, T::below}));
  EXPECT_EQ(trendsAfterBaseline({40}), std::vector<Trend>{T::within});
}

// Slow needs at least three runs in a row below the range and about 30 s from the first one sent
// to the last one completed. At 9 s spacing the third completes at 18 + 11 = 29 s, so only the
// fourth is slow. Recovered appears once, on the first run back in range. A run above the range or
// without a rate clears the flag, so a later 44 is merely within.
TEST(RecordedComparison, SustainedSlowdownAndRecovery) {
  struct Case {
    const char* name;
    std::vector<std::optional<double>> rates;
    std::vector<Trend> expected;
    double spacing = 12;
  };
  const Case cases[] = {
      // Spacing 12 s: the third slow request completes 35 s after the first was sent.
      {"three below over 30 s", {30, 30, 30}, {T::below, T::below, T::slow}},
      {"span under 30 s until the fourth", {30, 30, 30, 30}, {T::below, T::below, T::below, T::slow}, 9},
      {"recovered after slow", {30, 30, 30, 44, 44}, {T::below, T::below, T::slow, T::recovered, T::within}},
      {"within after below only", {30, 44}, {T::below, T::within}},
      {"above clears the flag", {30, 30, 30, 50, 44}, {T::below, T::below, T::slow, T::above, T::within}},
      {"no rate resets streak and flag", {30, 30, 30, std::nullopt, 30, 44},
       {T::below, T::below, T::slow, T::unpaired, T::below, T::within}},
  };
  for (const Case& c : cases) EXPECT_EQ(trendsAfterBaseline(c.rates, c.spacing), c.expected) << c.name;
}

TEST(RecordedComparison, GapRestartsTheStreakButKeepsTheFlag) {
  std::vector<RecordedRequest> runs = series({44, 40, 48, 42, 46, 30, 30, 30});
  // 80 s after the previous completion: the streak restarts here.
  runs.push_back(run(84 + 11 + 80, 30));
  // The slow runs start at 60, 72 and 84 s, the last completes at 95 s, and the next is sent at
  // 175 s. That one is only below because its streak is new, yet this 44 still reads recovered, so
  // the earlier slowdown was remembered.
  runs.push_back(run(84 + 11 + 80 + 12, 44));
  const RecordedComparison comparison(runs, true, 0);
  EXPECT_EQ(std::vector<Trend>(comparison.trends.begin() + 5, comparison.trends.end()),
            (std::vector<Trend>{T::below, T::below, T::slow, T::below, T::recovered}));
}

// One bad pair of start times spoils the whole series, not just the runs involved. The first two
// comparisons use good runs and change only an argument, which has the same effect.
TEST(RecordedComparison, EverythingUnpairedWhenTheSeriesCannotBeTrusted) {
  const std::vector<std::optional<double>> rates{44, 40, 48, 42, 46, 44};
  std::vector<RecordedRequest> sameStart = series(rates);
  sameStart[3].start = sameStart[2].start;
  std::vector<RecordedRequest> overlapping = series(rates);
  overlapping[4].start = overlapping[3].start + std::chrono::seconds(5);  // the previous ran until 11 s
  for (const RecordedComparison& comparison :
       {RecordedComparison(series(rates), false, 0), RecordedComparison(series(rates), true, 1),
        RecordedComparison(sameStart, true, 0), RecordedComparison(overlapping, true, 0)}) {
    EXPECT_EQ(comparison.trends, std::vector<Trend>(6, T::unpaired));
    EXPECT_TRUE(comparison.baselineIndices.empty());
    EXPECT_EQ(comparison.baselineMedian, std::nullopt);
  }
  EXPECT_TRUE(RecordedComparison({}, true, 0).trends.empty());
}

TEST(RecordedComparison, SortsRunsAndComparesWithTheFirstBaselineRequest) {
  std::vector<RecordedRequest> runs = series({44, 40, 48, 42, 46, 44});
  std::reverse(runs.begin(), runs.end());
  // Index 2 of the six reversed runs is index 3 in time order. A run with another prompt takes no
  // baseline place, so the sixth run becomes the fifth baseline member.
  runs[2].header.benchmark->promptID = "another prompt";  // now the run at index 3
  const RecordedComparison comparison(runs, true, 0);
  EXPECT_EQ(comparison.runs.front().rate, 44);
  EXPECT_EQ(comparison.trends,
            (std::vector<Trend>{T::baseline, T::baseline, T::baseline, T::unpaired, T::baseline, T::baseline}));
}

// An onset is the first slow entry of each unbroken stretch, so index 1 is left out and index 3
// starts a new one.
TEST(RecordedComparison, OnsetsPinnedIndexAndLatestMatch) {
  RecordedComparison comparison;
  comparison.trends = {T::slow, T::slow, T::within, T::slow};
  EXPECT_EQ(comparison.slowdownOnsets(), (std::vector<std::int64_t>{0, 3}));

  std::vector<RecordedRequest> runs = series({44, 40, 48});
  runs[1].header.benchmark->modelDigest = "other";
  const RecordedComparison pinned(runs, true, 0);
  // The given index is kept when the run there has the digest. Otherwise a run that does have it
  // is looked up, so "other" at 2 gives 1. An index outside the runs, a missing digest or one in
  // another letter case gives nothing.
  EXPECT_EQ(pinned.pinnedIndex("abc123", 2), 2);
  EXPECT_EQ(pinned.pinnedIndex("other", 2), 1);
  EXPECT_EQ(pinned.pinnedIndex("ABC123", 2), std::nullopt);
  EXPECT_EQ(pinned.pinnedIndex("abc123", 3), std::nullopt);
  EXPECT_EQ(pinned.pinnedIndex("abc123", -1), std::nullopt);
  EXPECT_EQ(pinned.pinnedIndex(std::nullopt, 2), std::nullopt);
  // Looks for the last run comparable with the given one. Run 0 leads to 2, but run 1 has a digest
  // of its own and finds only itself.
  EXPECT_EQ(pinned.latestMatch(runs[0]), 2);
  EXPECT_EQ(pinned.latestMatch(runs[1]), 1);
}

// These texts double as lookup keys, so changing a word or its letter case breaks reading them
// back.
TEST(RecordedComparison, TrendRawValues) {
  EXPECT_EQ(rawValue(T::slow), "Sustained slowdown");
  EXPECT_EQ(fromRawValue<Trend>("Back in warm range"), T::recovered);
  EXPECT_EQ(fromRawValue<Trend>("back in warm range"), std::nullopt);
}

}  // namespace
}  // namespace vorbel
