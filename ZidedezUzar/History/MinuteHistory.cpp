/*
 * Turns times into whole minute and hour numbers and runs the two summary tiers by them. Finished
 * hours are condensed from the stored minutes, so the roll-up has to come before pruning drops
 * minutes that no hour has taken in yet. Pruning rounds a time up and dropping after a time rounds
 * it down, which decides the bucket on the border.
 */
#include "ZidedezUzar/History/MinuteHistory.h"

namespace vorbel {
namespace {

using std::chrono::milliseconds;

constexpr std::int64_t msPerMinute = 60'000;
constexpr std::int64_t msPerHour = 3'600'000;

// C++ division rounds toward zero, which would put times just before 1970 in bucket 0; -1 ms has
// to give minute -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return -floorDiv(-a, b); }

std::int64_t ms(WallTime time) { return time.time_since_epoch().count(); }

// The first bucket that starts after `time`.
std::int64_t firstBucketAfter(WallTime time, std::int64_t msPerBucket) {
  // A bucket starting exactly at `time` isn't after it: 60000 ms gives minute 2, 59999 ms gives
  // minute 1.
  return floorDiv(ms(time), msPerBucket) + 1;
}

template <class Sample>
std::vector<Sample> samplesOf(const StatColumns& columns, int n, const SeriesKey& key,
                              std::int64_t before, WallTime (*start)(std::int64_t)) {
  std::vector<Sample> samples;
  if (n < 1) return samples;
  const std::int64_t from = before - n;
  const auto stats = columns.stats(key, from, before);
  samples.reserve(stats.size());
  for (std::size_t i = 0; i < stats.size(); ++i) {
    samples.push_back({start(from + static_cast<std::int64_t>(i)), stats[i]});
  }
  return samples;
}

}  // namespace

std::int64_t HourHistory::hour(WallTime containing) { return floorDiv(ms(containing), msPerHour); }
WallTime HourHistory::start(std::int64_t hour) { return WallTime(milliseconds(hour * msPerHour)); }

// Rounding up lets an hour go even when `before` falls inside it: at 1:30 the first hour kept is
// 2.
void HourHistory::prune(WallTime before) { columns_.prune(ceilDiv(ms(before), msPerHour)); }

std::size_t HourHistory::dropAfter(WallTime time) {
  const std::size_t count = columns_.buckets().count();
  columns_.dropAfter(firstBucketAfter(time, msPerHour) - 1);
  return count - columns_.buckets().count();
}

std::vector<HourSample> HourHistory::lastHours(int n, const SeriesKey& key,
                                               std::int64_t before) const {
  return samplesOf<HourSample>(columns_, n, key, before, &HourHistory::start);
}

std::int64_t MinuteHistory::minute(WallTime containing) {
  return floorDiv(ms(containing), msPerMinute);
}
WallTime MinuteHistory::start(std::int64_t minute) {
  return WallTime(milliseconds(minute * msPerMinute));
}

void MinuteHistory::append(const MinuteHistory& other) {
  columns_.append(other.columns_);
  hours_.append(other.hours_);
}

void MinuteHistory::rollUpHours(std::int64_t before) {
  const auto newestHour = hours_.newest();
  // Starting after the newest stored hour keeps an hour from being summed twice: with hour 2
  // stored, work begins at minute 180.
  const std::int64_t firstMinute = newestHour ? 60 * (*newestHour + 1) : 0;
  const auto& minutes = columns_.buckets();
  std::size_t position = columns_.bounds(firstMinute, firstMinute).first;
  while (position < minutes.count()) {
    const std::int64_t hour = floorDiv(minutes[position], 60);
    // Minutes are in rising order, so every later one is unfinished as well.
    if (hour >= before) return;  // not finished
    const auto [lo, hi] = columns_.bounds(60 * hour, 60 * hour + 60);
    const SeriesStats stats = columns_.summary(lo, hi);
    if (!stats.empty()) hours_.append(hour, stats);
    // Goes straight to the next stored minute outside this hour, so hours without minutes are
    // skipped and get no summary.
    position = hi;
  }
}

void MinuteHistory::prune(WallTime before) { columns_.prune(ceilDiv(ms(before), msPerMinute)); }

// Rounds as prune does, so the position of the first kept minute is the number of minutes prune
// would drop.
std::size_t MinuteHistory::minutesBefore(WallTime time) const {
  const std::int64_t firstKept = ceilDiv(ms(time), msPerMinute);
  return columns_.bounds(firstKept, firstKept).first;
}

void MinuteHistory::pruneHours(WallTime before) { hours_.prune(before); }

std::size_t MinuteHistory::dropAfter(WallTime time) {
  const std::size_t count = columns_.buckets().count();
  columns_.dropAfter(firstBucketAfter(time, msPerMinute) - 1);
  // Dropped minutes and dropped hours are added into one count.
  return count - columns_.buckets().count() + hours_.dropAfter(time);
}

std::vector<MinuteSample> MinuteHistory::lastMinutes(int n, const SeriesKey& key,
                                                     std::int64_t before) const {
  return samplesOf<MinuteSample>(columns_, n, key, before, &MinuteHistory::start);
}

}  // namespace vorbel
