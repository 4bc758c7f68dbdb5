/*
 * Keeps one ring of bucket indices and one ring of summaries per series, aligned so that position
 * p in a column belongs to the bucket at position p. Appending and dropping therefore change the
 * bucket ring and all columns by the same amount. Lookups bisect the bucket ring and use the
 * position found to read the columns.
 */
#include "ZidedezUzar/History/StatColumns.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace vorbel {

StatColumns::StatColumns(std::size_t capacity) : buckets_(capacity) {}

std::optional<std::size_t> StatColumns::columnNumber(const SeriesKey& key) const {
  const auto found = columnIndex_.find(key);
  if (found == columnIndex_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::int64_t> StatColumns::newest() const {
  if (buckets_.isEmpty()) return std::nullopt;
  return buckets_.newest();
}

// A new column gets one absent entry per stored bucket, so its positions line up at once. Its
// capacity equals the bucket ring's, so both drop their oldest entry on the same append.
std::optional<std::size_t> StatColumns::column(const SeriesKey& key) {
  if (auto number = columnNumber(key)) return *number;
  if (columns_.size() >= maxSeries) return std::nullopt;
  Column column(buckets_.capacity());
  for (std::size_t i = 0; i < buckets_.count(); ++i) column.append(std::nullopt);
  columns_.push_back(std::move(column));
  keys_.push_back(key);
  columnIndex_.emplace(key, columns_.size() - 1);
  return columns_.size() - 1;
}

bool StatColumns::append(std::int64_t bucket, const SeriesStats& stats) {
  if (!buckets_.isEmpty() && buckets_.newest() >= bucket) return false;
  // The bucket goes in first, then an absent entry in each column. A column created in the loop
  // below thus already covers this bucket, and newest() is the entry to fill.
  buckets_.append(bucket);
  for (auto& column : columns_) column.append(std::nullopt);
  for (const auto& [key, stat] : stats) {
    if (const auto number = column(key)) columns_[*number].newest() = stat;
  }
  return true;
}

// Matches series by key, since column numbers can differ between the two stores. With our newest
// at 10, buckets 9, 10 and 11 add only 11.
void StatColumns::append(const StatColumns& other) {
  for (std::size_t position = 0; position < other.buckets_.count(); ++position) {
    const std::int64_t bucket = other.buckets_[position];
    if (!buckets_.isEmpty() && buckets_.newest() >= bucket) continue;
    SeriesStats stats;
    for (std::size_t number = 0; number < other.keys_.size(); ++number) {
      if (const auto& stat = other.columns_[number][position]) {
        stats.emplace_back(other.keys_[number], *stat);
      }
    }
    append(bucket, stats);
  }
}

// Bisection relies on the strictly increasing order that append enforces. Answers count() when no
// bucket is that high.
std::size_t StatColumns::firstPosition(std::int64_t atOrAbove) const {
  return buckets_.partitionPoint([&](std::int64_t bucket) { return bucket >= atOrAbove; });
}

// With buckets 10, 12 and 15, prune(12) drops only 10, while dropAfter(12) drops only 15. Columns
// stay even when left empty.
void StatColumns::prune(std::int64_t bucket) {
  const std::size_t drop = firstPosition(bucket);
  if (drop == 0) return;
  buckets_.removeFirst(drop);
  for (auto& column : columns_) column.removeFirst(drop);
}

void StatColumns::dropAfter(std::int64_t bucket) {
  const std::size_t keep = buckets_.partitionPoint([&](std::int64_t b) { return b > bucket; });
  const std::size_t drop = buckets_.count() - keep;
  if (drop == 0) return;
  buckets_.removeLast(drop);
  for (auto& column : columns_) column.removeLast(drop);
}

std::vector<std::optional<MinuteStat>> StatColumns::stats(const SeriesKey& key, std::int64_t from,
                                                          std::int64_t to) const {
  if (to < from) std::abort();  // callers never ask for a reversed range
  const auto number = columnNumber(key);
  std::vector<std::optional<MinuteStat>> result;
  result.reserve(static_cast<std::size_t>(to - from));
  // The position moves only on a match. Buckets 10 and 12 over [10, 13) give the entry of 10,
  // absent, then the entry of 12; an unknown key gives three absent entries.
  std::size_t position = firstPosition(from);
  for (std::int64_t bucket = from; bucket < to; ++bucket) {
    if (position < buckets_.count() && buckets_[position] == bucket) {
      result.push_back(number ? columns_[*number][position] : std::nullopt);
      ++position;
    } else {
      result.push_back(std::nullopt);
    }
  }
  return result;
}

std::pair<std::size_t, std::size_t> StatColumns::bounds(std::int64_t from, std::int64_t to) const {
  return {firstPosition(from), firstPosition(to)};
}

SeriesStats StatColumns::summary(std::size_t lo, std::size_t hi) const {
  SeriesStats result;
  if (hi <= lo) return result;
  for (std::size_t number = 0; number < keys_.size(); ++number) {
    double sumOfMeans = 0;
    double smallest = std::numeric_limits<double>::infinity();
    double largest = -std::numeric_limits<double>::infinity();
    std::size_t count = 0;
    columns_[number].withContiguousRuns(lo, hi, [&](auto run) {
      for (const auto& stat : run) {
        // Absent entries do not count towards the mean: means 2, absent and 4 give 3. The count
        // check below keeps the starting infinities out of the result.
        if (!stat) continue;
        sumOfMeans += stat->mean;
        smallest = std::min(smallest, stat->min);
        largest = std::max(largest, stat->max);
        ++count;
      }
    });
    if (count > 0) {
      result.emplace_back(keys_[number],
                          MinuteStat{sumOfMeans / static_cast<double>(count), smallest, largest});
    }
  }
  return result;
}

// Keys are unique, so equal key counts plus a match for each key mean equal sets. Elements are
// compared directly because RingBuffer's own equality also compares capacities.
bool operator==(const StatColumns& a, const StatColumns& b) {
  if (a.buckets_.count() != b.buckets_.count() || a.keys_.size() != b.keys_.size()) return false;
  if (!std::equal(a.buckets_.begin(), a.buckets_.end(), b.buckets_.begin())) return false;
  for (std::size_t number = 0; number < a.keys_.size(); ++number) {
    const auto other = b.columnNumber(a.keys_[number]);
    if (!other) return false;
    const auto& mine = a.columns_[number];
    const auto& theirs = b.columns_[*other];
    if (!std::equal(mine.begin(), mine.end(), theirs.begin())) return false;
  }
  return true;
}

}  // namespace vorbel
