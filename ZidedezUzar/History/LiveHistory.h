#pragma once
// The per-second tier of a machine's history: the newest samples, each with the value of
// every series it recorded and the IOReport parts the sampler held back for it.
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/History/IOReportParts.h"
#include "ZidedezUzar/History/RingBuffer.h"
#include "ZidedezUzar/History/SeriesKey.h"
#include "ZidedezUzar/History/StatColumns.h"
#include "ZidedezUzar/History/TimedValue.h"

namespace vorbel {

struct MetricsSnapshot;

class LiveHistory {
 public:
  static constexpr std::size_t capacity = 300;

  explicit LiveHistory(std::size_t capacity = LiveHistory::capacity);

  // Records a sample; false (nothing changed) unless it is newer than the newest sample.
  bool append(const MetricsSnapshot& snapshot);

  // Per series, the mean, min and max of the present values of the samples in [from, to).
  SeriesStats summary(WallTime from, WallTime to) const;
  // The same for one series; none without a value there.
  std::optional<MinuteStat> summary(const SeriesKey& key, WallTime from, WallTime to) const;

  // `n` values, one per second, oldest first; the last stands for the second ending at `end`.
  // A series of an IOReport part shows a reading also in the held seconds up to 5 s before it.
  std::vector<std::optional<double>> lastSecondValues(int n, const SeriesKey& key,
                                                      WallTime end) const;
  // The same values paired with the times end - (n - 1) s ... end.
  std::vector<TimedValue> lastSeconds(int n, const SeriesKey& key, WallTime end) const;
  // The largest value of the samples in (end - seconds, end], or none.
  std::optional<double> peak(const SeriesKey& key, int seconds, WallTime end) const;

  const RingBuffer<WallTime>& timestamps() const { return timestamps_; }
  const std::vector<SeriesKey>& keys() const { return keys_; }

 private:
  using Column = RingBuffer<std::optional<double>>;
  const Column* column(const SeriesKey& key) const;
  std::optional<MinuteStat> summaryOf(const Column& values, WallTime from, WallTime to) const;
  std::size_t firstAfter(WallTime time) const;
  std::size_t firstAtOrAfter(WallTime time) const;

  RingBuffer<WallTime> timestamps_;
  std::vector<SeriesKey> keys_;
  std::unordered_map<SeriesKey, std::size_t> columnIndex_;
  std::vector<Column> columns_;
  RingBuffer<IOReportParts> ioReportHeld_;
};

}  // namespace vorbel
