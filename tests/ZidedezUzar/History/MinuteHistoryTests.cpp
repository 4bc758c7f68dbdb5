/*
 * Checks the minute tier and the hour tier built from it, where each bucket is a whole-number
 * index with a mean, minimum and maximum per series. Minutes are appended in rising order, and a
 * roll-up then folds the finished hours into the hour tier. Queries name an end bucket that is
 * itself left out and answer one sample per bucket, absent where nothing was stored. Both tiers
 * have a fixed capacity and can also be pruned by time.
 */
#include <gtest/gtest.h>

#include "HistorySnapshots.h"
#include "ZidedezUzar/History/MinuteHistory.h"

namespace vorbel {
namespace {

using testing::at;
const SeriesKey temp(SeriesKey::Case::cpuDieF);
const SeriesKey load(SeriesKey::Case::cpuLoad);

// Builds the statistics of one bucket holding just the temperature series. The order is mean,
// minimum, maximum, and the roll-up tests depend on it.
SeriesStats tempStat(double mean, double min, double max) { return {{temp, {mean, min, max}}}; }

std::vector<std::int64_t> indices(const RingBuffer<std::int64_t>& ring) {
  return {ring.begin(), ring.end()};
}

TEST(MinuteHistory, AppendRefusesBucketsNotNewerThanTheNewest) {
  MinuteHistory history;
  EXPECT_TRUE(history.append(100, tempStat(1, 1, 1)));
  // A full copy shows that a refused append changes nothing at all, neither the bucket list nor
  // the stored values.
  const MinuteHistory before = history;
  EXPECT_FALSE(history.append(100, tempStat(2, 2, 2)));
  EXPECT_FALSE(history.append(99, tempStat(2, 2, 2)));
  EXPECT_EQ(history, before);
  EXPECT_TRUE(history.append(101, {}));  // an empty map still adds the bucket
  EXPECT_EQ(indices(history.minutes()), (std::vector<std::int64_t>{100, 101}));
}

TEST(MinuteHistory, ASeriesMetLaterIsAbsentBeforeIt) {
  MinuteHistory history;
  history.append(1, tempStat(1, 1, 1));
  history.append(2, {{load, {0.5, 0.5, 0.5}}});
  // The end minute 3 is left out, so two minutes back from it are 1 and 2. Load was first met in
  // minute 2 and must be absent in minute 1.
  const auto samples = history.lastMinutes(2, load, 3);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].stat, std::nullopt);
  EXPECT_EQ(samples[1].stat, (MinuteStat{0.5, 0.5, 0.5}));
}

// Series met past the most a tier keeps are left out, so its file always reads back; those it
// holds go on.
TEST(MinuteHistory, SeriesPastTheMostATierKeepsAreLeftOut) {
  MinuteHistory history(2);
  SeriesStats cores;
  // The loop runs up to and including maxSeries, so it offers one series more than fits and the
  // last core is left out.
  for (std::size_t core = 0; core <= StatColumns::maxSeries; ++core) {
    cores.emplace_back(SeriesKey::coreLoad(static_cast<std::int64_t>(core)), MinuteStat{1, 1, 1});
  }
  history.append(1, cores);
  // The columns are already full, so temp finds no room in minute 2, while core 0 has a column and
  // takes its new value.
  history.append(2, {{temp, {2, 2, 2}}, {SeriesKey::coreLoad(0), {3, 3, 3}}});
  EXPECT_EQ(history.columns().keys().size(), StatColumns::maxSeries);
  EXPECT_EQ(history.lastMinutes(2, temp, 3)[1].stat, std::nullopt);
  EXPECT_EQ(history.lastMinutes(1, SeriesKey::coreLoad(0), 3)[0].stat, (MinuteStat{3, 3, 3}));
  EXPECT_TRUE(MinuteHistory::decoded(history.encoded()));
}

TEST(MinuteHistory, RollUpWeighsEveryMinuteOnce) {
  MinuteHistory history;
  // Hour 5 covers minutes 300 to 359. Its three filled minutes give the mean (10 + 20 + 60) / 3 =
  // 30, the smallest minimum 1 and the largest maximum 70; the empty minutes do not count.
  history.append(5 * 60 + 0, tempStat(10, 5, 15));
  history.append(5 * 60 + 1, tempStat(20, 1, 30));
  history.append(5 * 60 + 59, tempStat(60, 50, 70));
  history.rollUpHours(6);
  EXPECT_EQ(history.hours().lastHours(1, temp, 6)[0].stat, (MinuteStat{30, 1, 70}));
}

TEST(MinuteHistory, RollUpAddsEachFinishedHourOnce) {
  MinuteHistory history;
  history.append(5 * 60 + 10, tempStat(1, 1, 1));
  history.append(6 * 60 + 10, tempStat(2, 2, 2));
  history.append(8 * 60 + 10, {});  // an hour without any summary adds no bucket
  // The argument is the hour still running, so 6 finishes hour 5 and leaves hour 6 for the next
  // call.
  history.rollUpHours(6);
  EXPECT_EQ(indices(history.hours().hours()), (std::vector<std::int64_t>{5}));
  history.rollUpHours(7);
  EXPECT_EQ(indices(history.hours().hours()), (std::vector<std::int64_t>{5, 6}));
  // Repeating the call must not add hour 6 again. The call with 9 then reaches hour 8, whose
  // single minute has no statistics and so yields no bucket.
  history.rollUpHours(7);
  history.rollUpHours(9);
  EXPECT_EQ(indices(history.hours().hours()), (std::vector<std::int64_t>{5, 6}));
}

TEST(MinuteHistory, PruneKeepsBucketsStartingAtOrAfterTheTime) {
  // Half a minute into minute 1000, that bucket started before the time and goes, so 1001 is
  // first. Exactly at its start it stays.
  for (auto [time, first] : {std::pair{at(1000 * 60'000 + 30'000), 1001},
                             std::pair{at(1000 * 60'000), 1000}}) {
    MinuteHistory history;
    for (int m = 998; m <= 1002; ++m) history.append(m, tempStat(1, 1, 1));
    history.prune(time);
    EXPECT_EQ(history.minutes()[0], first);
  }
  MinuteHistory hours;
  // Rolling up an empty history adds no bucket and must not keep later hours from being rolled up.
  hours.rollUpHours(0);
  for (int m : {60, 120, 180}) hours.append(m, tempStat(1, 1, 1));
  hours.rollUpHours(4);
  // The time is one millisecond before hour 2 starts. Hour 1 started earlier and is dropped, while
  // hours 2 and 3 stay.
  hours.pruneHours(at(2 * 3'600'000 - 1));
  EXPECT_EQ(indices(hours.hours().hours()), (std::vector<std::int64_t>{2, 3}));
}

TEST(MinuteHistory, LastMinutesAnswersEveryMinuteOfTheWindow) {
  MinuteHistory history;
  history.append(97, tempStat(1, 1, 1));
  history.append(99, tempStat(3, 3, 3));
  // The window covers minutes 97, 98 and 99. Minute 98 has no bucket, yet it gets a sample with
  // its start time and no statistic, so the result has no holes.
  const auto samples = history.lastMinutes(3, temp, 100);
  ASSERT_EQ(samples.size(), 3u);
  EXPECT_EQ(samples[0], (MinuteSample{MinuteHistory::start(97), MinuteStat{1, 1, 1}}));
  EXPECT_EQ(samples[1], (MinuteSample{MinuteHistory::start(98), std::nullopt}));
  EXPECT_EQ(samples[2].stat, (MinuteStat{3, 3, 3}));
  const auto unknown = history.lastMinutes(3, load, 100);
  ASSERT_EQ(unknown.size(), 3u);
  EXPECT_EQ(unknown[2], (MinuteSample{MinuteHistory::start(99), std::nullopt}));
  EXPECT_TRUE(history.lastMinutes(0, temp, 100).empty());
}

TEST(MinuteHistory, FullTiersDropTheirOldestBucket) {
  MinuteHistory history;
  // Minutes 0 to 2880 are 2881 appends for 2880 places (two days), so minute 0 is dropped. The
  // value columns must drop their first entry in the same step, or values would slide against
  // their minutes.
  for (int m = 0; m <= 2880; ++m) history.append(m, tempStat(m, m, m));
  EXPECT_EQ(history.minutes().count(), 2880u);
  EXPECT_EQ(history.minutes()[0], 1);
  EXPECT_EQ(history.columns().columnAt(0)[0], (MinuteStat{1, 1, 1}));

  HourHistory hours;
  // The hour tier holds 720 buckets, 30 days of hours, and drops hour 0 on the 721st append.
  for (int h = 0; h <= 720; ++h) hours.append(h, tempStat(h, h, h));
  EXPECT_EQ(hours.hours().count(), 720u);
  EXPECT_EQ(hours.hours()[0], 1);
}

TEST(MinuteHistory, EqualityIgnoresTheOrderSeriesWereMetIn) {
  MinuteHistory a;
  MinuteHistory b;
  // The two appends hold the same values in a different order, so the columns are set up
  // differently while the contents are equal.
  a.append(1, {{temp, {1, 1, 1}}, {load, {2, 2, 2}}});
  b.append(1, {{load, {2, 2, 2}}, {temp, {1, 1, 1}}});
  EXPECT_EQ(a, b);
  b.rollUpHours(1);
  EXPECT_NE(a, b);  // b now holds hour 0
  EXPECT_FALSE(b.isEmpty());
  EXPECT_TRUE(MinuteHistory().isEmpty());
}

TEST(MinuteHistory, AFutureNewestBucketRefusesNewMinutesUntilDropped) {
  MinuteHistory history;
  history.append(1000, tempStat(1, 1, 1));
  EXPECT_FALSE(history.append(10, tempStat(2, 2, 2)));
  // Dropping what lies after minute 500 removes the one bucket at 1000 and returns that count.
  // Until then it blocks minute 10, because an append must be newer than the newest.
  EXPECT_EQ(history.dropAfter(MinuteHistory::start(500)), 1u);
  EXPECT_TRUE(history.append(10, tempStat(2, 2, 2)));
}

TEST(MinuteHistory, AppendingAnotherSkipsWhatIsNotNewer) {
  MinuteHistory base;
  base.append(10, tempStat(1, 1, 1));
  base.append(20, tempStat(2, 2, 2));
  MinuteHistory recorded;
  recorded.append(15, tempStat(9, 9, 9));
  recorded.append(25, {{load, {3, 3, 3}}});
  // Minute 15 is older than the newest bucket 20 and is skipped, not slotted in between. Minute 25
  // is taken along with a series that base had not met.
  base.append(recorded);
  EXPECT_EQ(indices(base.minutes()), (std::vector<std::int64_t>{10, 20, 25}));
  EXPECT_EQ(base.lastMinutes(1, load, 26)[0].stat, (MinuteStat{3, 3, 3}));
}

TEST(MinuteHistory, BucketArithmeticCountsWholeUniversalMinutesAndHours) {
  EXPECT_EQ(MinuteHistory::minute(at(59'999)), 0);
  // Division rounds down, not toward zero. One millisecond before the epoch is minute -1; rounding
  // toward zero would merge it into minute 0.
  EXPECT_EQ(MinuteHistory::minute(at(-1)), -1);
  EXPECT_EQ(HourHistory::hour(at(3'600'000)), 1);
  EXPECT_EQ(HourHistory::start(2), at(7'200'000));
}

}  // namespace
}  // namespace vorbel
