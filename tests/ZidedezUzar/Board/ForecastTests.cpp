/*
 * Checks two trackers that turn timed readings into a warning: one follows falling disk space, the
 * other the growing memory of apps. Small helpers build readings on a clock counted in seconds,
 * and each test adds them in time order before asking for a forecast. The cases probe how long,
 * how steady and how recent a change must be, and what makes a tracker drop its past. Expected
 * sentences and times follow from the rate and the amount left.
 */
#include <gtest/gtest.h>

#include "ZidedezUzar/Board/DiskFallTracker.h"
#include "ZidedezUzar/Board/MemoryGrowthTracker.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;

WallTime second(std::int64_t s) { return WallTime(std::chrono::seconds(1'700'000'000 + s)); }

// Without a raw value the fall is measured on freeBytes. With one, the fall is measured on the raw
// value and freeBytes only says how much is left.
DiskStats disk(std::int64_t at, std::uint64_t free, std::optional<std::uint64_t> raw = {}) {
  DiskStats stats;
  stats.freeBytes = free;
  stats.totalBytes = 1'000'000'000'000;
  stats.readAt = second(at);
  stats.rawFreeBytes = raw;
  return stats;
}

TEST(ForecastDurationPhrase, RoundsToWordsPeopleUse) {
  struct Case {
    double seconds;
    const char* phrase;
  };
  // The unit is chosen before rounding, so 3540 s, or 59 minutes, reads as 60 minutes and not 1
  // hour. Halves go up: 90 s is 1.5 minutes and gives 2. Longer times use coarser steps: 1350 s is
  // 22.5 minutes and gives 25, and 4500 s is 1.25 hours and gives 1.5.
  for (const Case& c : {Case{0, "a minute"}, Case{60, "a minute"}, Case{89, "a minute"},
                        Case{90, "2 minutes"}, Case{540, "9 minutes"}, Case{600, "10 minutes"},
                        Case{1350, "25 minutes"}, Case{3540, "60 minutes"}, Case{3600, "1 hour"},
                        Case{4500, "1.5 hours"}, Case{7200, "2 hours"},
                        Case{9000, "2.5 hours"}}) {
    EXPECT_EQ(forecastDurationPhrase(c.seconds), c.phrase) << c.seconds;
  }
}

TEST(DiskFillForecast, SentenceRateTexts) {
  struct Case {
    double bytesPerSecond;
    const char* rate;
  };
  // Rates are per minute in decimal units: 5,000,000 × 60 is 300 MB and 20,000,000 × 60 is 1.2 GB.
  // At 10,000 bytes a second the result is 0.6 MB, shown as 1 MB. The fixed 5000 s is about 1.39
  // hours, which rounds to 1.5.
  for (const Case& c : {Case{5'000'000, "300 MB a minute"}, Case{10'000, "1 MB a minute"},
                        Case{20'000'000, "1.2 GB a minute"}, Case{2'000'000, "120 MB a minute"}}) {
    EXPECT_EQ((DiskFillForecast{c.bytesPerSecond, 5000}.sentence()),
              std::string("Free space is falling ") + c.rate + ". Full in about 1.5 hours.")
        << c.bytesPerSecond;
  }
}

// Free space given per second from second 0, as (free, available) pairs.
DiskFallTracker trackerOf(const std::vector<std::uint64_t>& free,
                          std::optional<std::uint64_t> lastAvailable = {}) {
  DiskFallTracker tracker;
  for (std::size_t i = 0; i < free.size(); ++i) {
    DiskStats stats = disk(static_cast<std::int64_t>(i), free[i]);
    // Only the last reading splits the two values. Its raw value carries on the series of earlier
    // freeBytes, so the measured rate stays the same while the time left is worked out from
    // lastAvailable.
    if (i + 1 == free.size() && lastAvailable) {
      stats.rawFreeBytes = free[i];
      stats.freeBytes = *lastAvailable;
    }
    tracker.add(stats);
  }
  return tracker;
}

// A count of 31 spans 30 seconds, since the first value is the start itself. The start must cover
// step × (count - 1), or the unsigned subtraction wraps round to a huge value.
std::vector<std::uint64_t> falling(std::uint64_t start, std::int64_t step, int count) {
  std::vector<std::uint64_t> values;
  for (int i = 0; i < count; ++i) values.push_back(start - static_cast<std::uint64_t>(step) * i);
  return values;
}

TEST(DiskFallTracker, ForecastsASteadyFallWithinTwoHours) {
  const std::uint64_t big = 600'000'000'000;
  EXPECT_EQ(trackerOf(falling(big, 2'000'000, 4)).forecast(), std::nullopt);   // 3 s only
  EXPECT_EQ(trackerOf(falling(big, 2'000'000, 31)).forecast(), std::nullopt);  // 300,000 s left
  // The rate is unchanged, but only 10,000,000,000 bytes are available: divided by 2,000,000 a
  // second, that leaves 5000 s.
  const auto forecast = trackerOf(falling(big, 2'000'000, 31), 10'000'000'000).forecast();
  ASSERT_TRUE(forecast);
  EXPECT_DOUBLE_EQ(forecast->bytesPerSecond, 2'000'000);
  EXPECT_DOUBLE_EQ(forecast->secondsToFull, 5000);
  EXPECT_EQ(forecast->sentence(),
            "Free space is falling 120 MB a minute. Full in about 1.5 hours.");
}

TEST(DiskFallTracker, WantsManySmallFallsStillGoingOn) {
  const std::uint64_t start = 10'000'000'000;
  struct Case {
    const char* what;
    std::vector<std::int64_t> steps;  // per second after the first reading
    bool forecast;
  };
  std::vector<std::int64_t> steadyMillion(40, -1'000'000);
  std::vector<std::int64_t> almostMillion(40, -999'999);
  std::vector<std::int64_t> oneDrop(40, 0);
  oneDrop[20] = -5'000'000'000;
  std::vector<std::int64_t> stopped(40, -50'000'000);
  stopped[38] = stopped[39] = 0;
  std::vector<std::int64_t> stoppedOneAgo(40, -50'000'000);
  stoppedOneAgo[39] = 0;
  std::vector<std::int64_t> bigShare(40, 0);
  bigShare[10] = bigShare[20] = -1'000'000;
  // The three falls add up to 5,000,000 bytes, and this one is 60 percent of them. It sits near
  // the end so that the fall does not count as stopped.
  bigShare[38] = -3'000'000;  // more than half of a 5 MB fall
  for (const Case& c : {
           Case{"a step of exactly -1,000,000 is a fall", steadyMillion, true},
           Case{"a step of -999,999 is not", almostMillion, false},
           Case{"one big drop among level readings", oneDrop, false},
           Case{"a fall that stopped two readings ago", stopped, false},
           Case{"a fall that paused for the last reading only", stoppedOneAgo, true},
           Case{"one drop more than half of the fall", bigShare, false},
       }) {
    DiskFallTracker tracker;
    std::uint64_t free = start;
    // This reading has no raw value, so its freeBytes is the starting point that the raw values in
    // the loop continue from.
    tracker.add(disk(0, free));
    // Step i leads to the reading at second i + 1, so 40 steps make 41 readings, and steps 38 and
    // 39 are the last two.
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      free = static_cast<std::uint64_t>(static_cast<std::int64_t>(free) + c.steps[i]);
      // Little shown as available, so that any steady fall is within the horizon.
      DiskStats stats = disk(static_cast<std::int64_t>(i + 1), 1'000'000, free);
      tracker.add(stats);
    }
    EXPECT_EQ(tracker.forecast().has_value(), c.forecast) << c.what;
  }
}

TEST(DiskFallTracker, IgnoresReadingsThatDoNotMoveTimeForward) {
  DiskFallTracker tracker;
  tracker.add(disk(10, 5'000'000'000));
  // The copy is compared with the tracker at the end, after a missing reading, one at the same
  // second, one a second earlier and one without a time.
  const DiskFallTracker before = tracker;
  tracker.add(std::nullopt);
  tracker.add(disk(10, 4'000'000'000));
  tracker.add(disk(9, 4'000'000'000));
  DiskStats undated = disk(11, 4'000'000'000);
  undated.readAt.reset();
  tracker.add(undated);
  EXPECT_EQ(tracker, before);
}

TEST(DiskFallTracker, ARiseOfMoreThan100MBStartsAfresh) {
  // The limit itself is still tolerated; one byte more leaves a tracker equal to one that saw only
  // the new reading. The first pair is spelled out because the braced one after it takes its type
  // from there.
  for (const auto& [rise, keeps] : {std::pair{100'000'000ull, true}, {100'000'001ull, false}}) {
    DiskFallTracker tracker;
    tracker.add(disk(0, 5'000'000'000));
    DiskFallTracker alone;
    alone.add(disk(1, 5'000'000'000 + rise));
    tracker.add(disk(1, 5'000'000'000 + rise));
    EXPECT_EQ(tracker == alone, !keeps) << rise;
  }
}

TEST(DiskFallTracker, MeasuresTheFallOnFreeBytesWithoutRawFree) {
  DiskFallTracker tracker;
  // Thirty-one readings cover 30 s and end with 700,000,000 bytes free, 70 s from full at this
  // rate.
  for (int i = 0; i <= 30; ++i) tracker.add(disk(i, 1'000'000'000 - 10'000'000ull * i));
  ASSERT_TRUE(tracker.forecast());
  EXPECT_DOUBLE_EQ(tracker.forecast()->bytesPerSecond, 10'000'000);
  tracker.reset();
  EXPECT_EQ(tracker, DiskFallTracker());
}

TEST(DiskFallTracker, DropsSamplesOlderThanFiveMinutes) {
  DiskFallTracker tracker;
  tracker.add(disk(0, 900'000'000'000));  // a plateau long before: must not count
  // At the last reading, second 340, the plateau is 340 s old and outside the 300 s window. If it
  // still counted, the drop from 900 GB to 1 GB would swamp the rate of 10,000,000 a second.
  for (int i = 300; i <= 340; ++i) tracker.add(disk(i, 1'000'000'000 - 10'000'000ull * (i - 300)));
  ASSERT_TRUE(tracker.forecast());
  EXPECT_DOUBLE_EQ(tracker.forecast()->bytesPerSecond, 10'000'000);
}

// ------------------------------------------------------------------------------------------

ProcessUsage app(const char* name, std::uint64_t bytes, std::optional<std::string> bundle = {}) {
  ProcessUsage usage;
  usage.name = name;
  usage.bundleID = std::move(bundle);
  usage.memoryBytes = bytes;
  return usage;
}

ProcessStats reading(std::int64_t at, std::vector<ProcessUsage> topByMemory) {
  ProcessStats stats;
  stats.readAt = second(at);
  stats.topByMemory = std::move(topByMemory);
  return stats;
}

// One app read once a second for `seconds` + 1 readings, its memory given by `bytesAt`.
template <class BytesAt>
MemoryGrowthTracker follow(const char* name, int seconds, BytesAt bytesAt) {
  MemoryGrowthTracker tracker;
  for (int s = 0; s <= seconds; ++s) tracker.add(reading(s, {app(name, bytesAt(s))}));
  return tracker;
}

constexpr std::uint64_t kBase = 1'000'000'000;

TEST(MemoryGrowthTracker, ForecastsAnAppGrowingFastAndSteadily) {
  const auto growing = [](int s) { return kBase + 100'000'000ull * s; };
  // Thirty readings span only 29 s, which is too short even though the rate is high enough.
  EXPECT_TRUE(follow("Builder", 29, growing).forecasts(12'000'000'000).empty());  // 29 s only
  const auto tracker = follow("Builder", 40, growing);
  const auto forecasts = tracker.forecasts(12'000'000'000);
  ASSERT_EQ(forecasts.size(), 1u);
  EXPECT_EQ(forecasts[0].id, "Builder");
  EXPECT_DOUBLE_EQ(forecasts[0].bytesPerSecond, 100'000'000);
  // The argument of forecasts is the memory left: 12,000,000,000 / 100,000,000 = 120 s.
  EXPECT_DOUBLE_EQ(forecasts[0].secondsLeft, 120);
  // Memory sizes are binary here, unlike the disk sentences: 6,000,000,000 bytes a minute divided
  // by 2^30 is about 5.59, shown as 5.6 GB.
  EXPECT_EQ(forecasts[0].sentence("brambel"),
            "Builder is growing 5.6 GB a minute. About 2 minutes until brambel runs out.");
  EXPECT_TRUE(tracker.forecasts(40'000'000'000).empty());  // 400 s left
  // With nothing left the forecast still exists, and its zero seconds read as a minute, the
  // shortest phrase.
  EXPECT_EQ(tracker.forecasts(0).at(0).sentence("m"),
            "Builder is growing 5.6 GB a minute. About a minute until m runs out.");
}

TEST(MemoryGrowthTracker, WantsSteadyGrowthOfAtLeastTwoGiBAMinute) {
  struct Case {
    const char* what;
    std::function<std::uint64_t(int)> bytesAt;
    bool forecast;
  };
  // The two rates sit on either side of 2 GiB a minute, which is 2,147,483,648 bytes: 35,791,394 ×
  // 60 = 2,147,483,640 falls short and 35,791,395 × 60 = 2,147,483,700 passes. Both grow by more
  // than 1 GiB in 40 s, so only the rate tells them apart.
  const Case cases[] = {
      {"one jump, then level", [](int s) { return kBase + (s >= 10 ? 2'000'000'000ull : 0); },
       false},
      {"grew, but the last two steps are level",
       [](int s) { return kBase + 100'000'000ull * std::min(s, 38); }, false},
      {"grew, paused for the last step only",
       [](int s) { return kBase + 100'000'000ull * std::min(s, 39); }, true},
      {"35,791,394 bytes a second", [](int s) { return kBase + 35'791'394ull * s; }, false},
      {"35,791,395 bytes a second", [](int s) { return kBase + 35'791'395ull * s; }, true},
      {"a drop of more than 256 MB starts the app afresh",
       [](int s) { return s == 40 ? kBase : kBase + 100'000'000ull * s; }, false},
  };
  for (const Case& c : cases) {
    // Zero bytes left means zero seconds left, so the time limit cannot hide a forecast and the
    // growth rules alone decide.
    EXPECT_EQ(!follow("Builder", 40, c.bytesAt).forecasts(0).empty(), c.forecast) << c.what;
  }
}

TEST(MemoryGrowthTracker, GrowthBelowOneGiBInTheWindowIsNoForecast) {
  // 2^30 - 1 bytes over 30 s in 30 equal steps, well above the least rate.
  const std::uint64_t total = (1ull << 30) - 1;
  // Multiplying before dividing keeps the steps within a byte of each other and lands exactly on
  // 2^30 - 1 at second 30.
  auto tracker = follow("Builder", 30, [&](int s) { return kBase + total * s / 30; });
  EXPECT_TRUE(tracker.forecasts(0).empty());
  // The total plus 31 is 2^30 + 30, so the growth now passes one GiB by 30 bytes.
  tracker = follow("Builder", 30, [&](int s) { return kBase + (total + 31) * s / 30; });
  EXPECT_FALSE(tracker.forecasts(0).empty());
}

TEST(MemoryGrowthTracker, SkipsLocalAIRunners) {
  // The same growth earns Builder a forecast in other tests, so the empty results here come from
  // the app names.
  const auto growing = [](int s) { return kBase + 100'000'000ull * s; };
  EXPECT_TRUE(follow("Ollama", 40, growing).forecasts(0).empty());
  EXPECT_TRUE(follow("llama-server", 40, growing).forecasts(0).empty());
}

TEST(MemoryGrowthTracker, KeysFamiliesByBundleIdentifierFirstEntryWins) {
  MemoryGrowthTracker tracker;
  for (int s = 0; s <= 40; ++s) {
    // The second entry stays at 5 bytes. Were it to replace the first under the shared identifier,
    // there would be no growth to forecast.
    tracker.add(reading(s, {app("First", kBase + 100'000'000ull * s, "com.example.a"),
                            app("Second", 5, "com.example.a")}));
  }
  const auto forecasts = tracker.forecasts(0);
  ASSERT_EQ(forecasts.size(), 1u);
  EXPECT_EQ(forecasts[0].id, "com.example.a");
  EXPECT_EQ(forecasts[0].family, "First");
  EXPECT_EQ(MemoryGrowthTracker::key(app("Name", 1)), "Name");
}

TEST(MemoryGrowthTracker, FollowsOnlyTheCurrentTopAppsAndStartsAfreshAfterAGap) {
  const auto grow = [](int s) { return kBase + 100'000'000ull * s; };
  // A gap of 15 s is still bridged and one of 16 s is not. The app keeps growing at the same rate
  // across the gap, so only the silence can end the forecast.
  for (const auto& [gap, kept] : {std::pair{15, true}, {16, false}}) {
    MemoryGrowthTracker tracker;
    for (int s = 0; s <= 40; ++s) tracker.add(reading(s, {app("Builder", grow(s))}));
    tracker.add(reading(40 + gap, {app("Builder", grow(40 + gap))}));
    EXPECT_EQ(!tracker.forecasts(0).empty(), kept) << gap;
  }
  // An app that reports a bundle identifier later becomes a new family.
  MemoryGrowthTracker tracker;
  for (int s = 0; s <= 40; ++s) tracker.add(reading(s, {app("Builder", grow(s))}));
  tracker.add(reading(41, {app("Builder", grow(41), "com.example.builder")}));
  // The new key has a single reading, and the old one is gone because Builder is no longer listed
  // under its name.
  EXPECT_TRUE(tracker.forecasts(0).empty());
}

TEST(MemoryGrowthTracker, OrdersForecastsBySecondsLeftThenId) {
  MemoryGrowthTracker tracker;
  for (int s = 0; s <= 40; ++s) {
    tracker.add(reading(s, {app("Zed", kBase + 100'000'000ull * s), app("Amp", kBase + 100'000'000ull * s),
                            app("Fast", kBase + 200'000'000ull * s)}));
  }
  // Fast has 6,000,000,000 / 200,000,000 = 30 s left and the other two have 60 s each. Their tie
  // is settled by id, so Amp comes before Zed although Zed was added first.
  const auto forecasts = tracker.forecasts(6'000'000'000);
  ASSERT_EQ(forecasts.size(), 3u);
  EXPECT_EQ(forecasts[0].id, "Fast");
  EXPECT_EQ(forecasts[1].id, "Amp");
  EXPECT_EQ(forecasts[2].id, "Zed");
}

TEST(MemoryGrowthTracker, IgnoresReadingsThatDoNotMoveTimeForward) {
  MemoryGrowthTracker tracker;
  tracker.add(reading(5, {app("A", 1)}));
  const MemoryGrowthTracker before = tracker;
  tracker.add(reading(5, {app("B", 1)}));
  tracker.add(reading(4, {app("B", 1)}));
  tracker.add(std::nullopt);
  EXPECT_EQ(tracker, before);
  tracker.reset();
  EXPECT_EQ(tracker, MemoryGrowthTracker());
}

}  // namespace
}  // namespace vorbel
