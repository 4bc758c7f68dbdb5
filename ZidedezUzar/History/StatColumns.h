#pragma once
// The columnar store of the minute and hour tiers: a ring of bucket indices (whole minutes or
// hours since 1970), strictly increasing, and per series a ring of summaries aligned with it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Base/Expected.h"
#include "ZidedezUzar/History/HistoryFormatError.h"
#include "ZidedezUzar/History/MinuteStat.h"
#include "ZidedezUzar/History/RingBuffer.h"
#include "ZidedezUzar/History/SeriesKey.h"

namespace vorbel {

// Summaries of several series for one bucket, each key at most once, in the order given.
using SeriesStats = std::vector<std::pair<SeriesKey, MinuteStat>>;

class StatColumns {
 public:
  using Column = RingBuffer<std::optional<MinuteStat>>;

  // The most series a tier keeps: a column for each core, fan and cluster of the largest machine
  // drawn, and the machine-wide series. A file that lists more is not one this app wrote; a
  // series met beyond them is not kept, so such a file is never written either.
  static constexpr std::size_t maxSeries = 4096;

  explicit StatColumns(std::size_t capacity);

  std::size_t capacity() const { return buckets_.capacity(); }
  const RingBuffer<std::int64_t>& buckets() const { return buckets_; }
  const std::vector<SeriesKey>& keys() const { return keys_; }
  const Column& columnAt(std::size_t number) const { return columns_[number]; }
  std::optional<std::size_t> columnNumber(const SeriesKey& key) const;
  bool isEmpty() const { return buckets_.isEmpty(); }
  std::optional<std::int64_t> newest() const;

  // Adds bucket `bucket` with `stats`; false (nothing changed) unless it is newer than the
  // newest bucket. Series without an entry are absent there; new series past `maxSeries` are
  // left out.
  bool append(std::int64_t bucket, const SeriesStats& stats);
  // Appends the other's buckets, oldest first, skipping those not newer than ours.
  void append(const StatColumns& other);
  // Drops every bucket below `bucket`.
  void prune(std::int64_t bucket);
  // Drops every bucket above `bucket`.
  void dropAfter(std::int64_t bucket);

  // One summary per bucket index in [from, to), absent where there is no bucket or value.
  std::vector<std::optional<MinuteStat>> stats(const SeriesKey& key, std::int64_t from,
                                               std::int64_t to) const;
  // The positions of the first bucket at or after `from` and of the first at or after `to`.
  std::pair<std::size_t, std::size_t> bounds(std::int64_t from, std::int64_t to) const;
  // Per series over positions [lo, hi): the mean of the means, the smallest min, the largest
  // max; series without a value there are left out.
  SeriesStats summary(std::size_t lo, std::size_t hi) const;
  // The column number of `key`, creating its column (absent so far) when it is new and there is
  // room for it.
  std::optional<std::size_t> column(const SeriesKey& key);

  // The file form of one block (little-endian; see MinuteHistory) appended to `out`.
  void encode(std::string& out) const;
  // Reads one block from the front of `bytes`, consuming it; buckets beyond `capacity` keep
  // only the newest. `validBuckets` bounds the indices the tier's arithmetic can take.
  static Expected<StatColumns, HistoryFormatError> decode(std::string_view& bytes,
                                                          std::size_t capacity,
                                                          std::int64_t validBuckets);

  // Same buckets, same set of series, equal summaries bucket by bucket; capacities and the
  // order the series were met in do not matter.
  friend bool operator==(const StatColumns& a, const StatColumns& b);

 private:
  std::size_t firstPosition(std::int64_t atOrAbove) const;

  RingBuffer<std::int64_t> buckets_;
  std::vector<SeriesKey> keys_;
  std::unordered_map<SeriesKey, std::size_t> columnIndex_;
  std::vector<Column> columns_;
};

}  // namespace vorbel
