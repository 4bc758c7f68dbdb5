/*
 * Keeps the newest samples as columns: a ring of times, a ring of held parts and a ring of values
 * per series, all equally long, so one position means the same sample in each. Appending extends
 * them together; the readers turn a time span into positions by searching the rising times, then
 * read a series there. A series that was never recorded reads as no value, not as an error.
 */
#include "ZidedezUzar/History/LiveHistory.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr milliseconds carryLimit = seconds(5);

}  // namespace

LiveHistory::LiveHistory(std::size_t capacity) : timestamps_(capacity), ioReportHeld_(capacity) {}

bool LiveHistory::append(const MetricsSnapshot& snapshot) {
  // Both searches below need strictly rising times, so a sample with an equal time is refused too.
  if (!timestamps_.isEmpty() && snapshot.timestamp <= timestamps_.newest()) return false;
  timestamps_.append(snapshot.timestamp);
  ioReportHeld_.append(heldIOReportParts(snapshot));
  // Every known series gets an empty place first, so one missing from this snapshot still stays in
  // step with the times.
  for (auto& column : columns_) column.append(std::nullopt);
  SeriesKey::forEachSample(snapshot, [&](const SeriesKey& key, double value) {
    auto found = columnIndex_.find(key);
    if (found == columnIndex_.end()) {
      Column column(timestamps_.capacity());
      // A new series is filled up with empty places for the samples already held and for this one,
      // whose place the assignment below overwrites: at the tenth sample it gets ten.
      for (std::size_t i = 0; i < timestamps_.count(); ++i) column.append(std::nullopt);
      columns_.push_back(std::move(column));
      keys_.push_back(key);
      found = columnIndex_.emplace(key, columns_.size() - 1).first;
    }
    columns_[found->second].newest() = value;
  });
  return true;
}

const LiveHistory::Column* LiveHistory::column(const SeriesKey& key) const {
  const auto found = columnIndex_.find(key);
  return found == columnIndex_.end() ? nullptr : &columns_[found->second];
}

std::size_t LiveHistory::firstAfter(WallTime time) const {
  return timestamps_.partitionPoint([&](WallTime t) { return t > time; });
}

std::size_t LiveHistory::firstAtOrAfter(WallTime time) const {
  return timestamps_.partitionPoint([&](WallTime t) { return t >= time; });
}

SeriesStats LiveHistory::summary(WallTime from, WallTime to) const {
  SeriesStats result;
  for (std::size_t number = 0; number < keys_.size(); ++number) {
    if (auto stat = summaryOf(columns_[number], from, to)) result.emplace_back(keys_[number], *stat);
  }
  return result;
}

std::optional<MinuteStat> LiveHistory::summary(const SeriesKey& key, WallTime from, WallTime to) const {
  const Column* values = column(key);
  return values ? summaryOf(*values, from, to) : std::nullopt;
}

// The span is half-open, so a sample on the border of two minutes counts in the later one only.
// Absent values stay out of the mean: 2, none, 4 gives 3.
std::optional<MinuteStat> LiveHistory::summaryOf(const Column& values, WallTime from, WallTime to) const {
  if (timestamps_.isEmpty() || to <= from) return std::nullopt;
  const std::size_t lo = firstAtOrAfter(from);
  const std::size_t hi = std::max(lo, firstAtOrAfter(to));
  std::size_t count = 0;
  double sum = 0;
  double smallest = std::numeric_limits<double>::infinity();
  double largest = -std::numeric_limits<double>::infinity();
  values.withContiguousRuns(lo, hi, [&](auto run) {
    for (const auto& value : run) {
      if (!value) continue;
      ++count;
      sum += *value;
      smallest = std::min(smallest, *value);
      largest = std::max(largest, *value);
    }
  });
  if (count == 0) return std::nullopt;
  return MinuteStat{sum / static_cast<double>(count), smallest, largest};
}

std::vector<std::optional<double>> LiveHistory::lastSecondValues(int n, const SeriesKey& key,
                                                                 WallTime end) const {
  if (n < 1) return {};
  std::vector<std::optional<double>> values(static_cast<std::size_t>(n));
  const std::size_t after = firstAfter(end);
  const Column* series = column(key);
  if (after == 0 || !series) return values;
  std::size_t i = after - 1;  // the newest sample at or before `end`
  // Whole seconds from the newest sample to `end`, the fraction dropped.
  std::int64_t slot = (n - 1) - (end - timestamps_[i]) / seconds(1);
  if (slot < 0) return values;

  const IOReportParts parts = key.ioReportParts();
  std::optional<std::pair<double, WallTime>> carry;  // the reading that fills held seconds
  for (;;) {
    const auto& value = (*series)[i];
    values[static_cast<std::size_t>(slot)] = value;
    if (!parts.isEmpty()) {
      if (value) {
        // The walk goes back in time, so the carried reading is later than the seconds it fills.
        // It keeps its own time, so filled seconds don't stretch the limit: a reading at 10 s
        // reaches held samples down to 5 s.
        carry = std::pair{*value, timestamps_[i]};
      } else if (carry && !ioReportHeld_[i].isDisjoint(parts) &&
                 carry->second - timestamps_[i] <= carryLimit) {
        values[static_cast<std::size_t>(slot)] = carry->first;
      } else {
        // An empty second that wasn't held, or lies too far back, ends the carry; older held
        // seconds stay empty until another real reading is met.
        carry.reset();
      }
    }
    if (i == 0) break;
    // The gap to the sample before, to the nearest whole second (halves up), at least one.
    const std::int64_t gapMs = (timestamps_[i] - timestamps_[i - 1]).count();
    // A gap of 1400 ms moves one slot, 1500 ms two. The minimum keeps a sample only 300 ms older
    // from overwriting the newer one's slot.
    slot -= std::max<std::int64_t>(1, (gapMs + 500) / 1000);
    --i;
    if (slot < 0) break;
  }
  return values;
}

std::vector<TimedValue> LiveHistory::lastSeconds(int n, const SeriesKey& key, WallTime end) const {
  const auto values = lastSecondValues(n, key, end);
  std::vector<TimedValue> points;
  points.reserve(values.size());
  for (std::size_t j = 0; j < values.size(); ++j) {
    points.push_back({end - seconds(static_cast<std::int64_t>(values.size() - 1 - j)), values[j]});
  }
  return points;
}

// Here the start is open and the end closed: for 10 s ending at 60 s, a sample at 50 s is out and
// one at 60 s is in.
std::optional<double> LiveHistory::peak(const SeriesKey& key, int seconds, WallTime end) const {
  const Column* values = column(key);
  if (!values) return std::nullopt;
  const std::size_t lo = firstAfter(end - std::chrono::seconds(seconds));
  const std::size_t hi = std::max(lo, firstAfter(end));
  std::optional<double> largest;
  values->withContiguousRuns(lo, hi, [&](auto run) {
    for (const auto& value : run) {
      if (value && (!largest || *value > *largest)) largest = value;
    }
  });
  return largest;
}

}  // namespace vorbel
