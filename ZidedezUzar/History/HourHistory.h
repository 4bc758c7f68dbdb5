#pragma once
// The hour tier: one summary per series for each hour of the last thirty days.
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/History/HourSample.h"
#include "ZidedezUzar/History/StatColumns.h"

namespace vorbel {

class HourHistory {
 public:
  static constexpr std::size_t capacity = 720;
  static constexpr std::chrono::seconds keepFor{2'592'000};
  // Hour indices whose start lies within ±2^62 ms of 1970: the tiers' arithmetic (an hour
  // times 60, an index plus one) stays far from overflow. Files with others are refused.
  static constexpr std::int64_t validHours = (std::int64_t{1} << 62) / 3'600'000;

  explicit HourHistory(std::size_t capacity = HourHistory::capacity) : columns_(capacity) {}
  explicit HourHistory(StatColumns columns) : columns_(std::move(columns)) {}

  // Whole hours of universal time since 1970, rounded down.
  static std::int64_t hour(WallTime containing);
  static WallTime start(std::int64_t hour);

  bool isEmpty() const { return columns_.isEmpty(); }
  std::optional<std::int64_t> newest() const { return columns_.newest(); }
  const RingBuffer<std::int64_t>& hours() const { return columns_.buckets(); }
  const StatColumns& columns() const { return columns_; }

  bool append(std::int64_t hour, const SeriesStats& stats) { return columns_.append(hour, stats); }
  void append(const HourHistory& other) { columns_.append(other.columns_); }
  // Drops the hours that start before `time`.
  void prune(WallTime before);
  // Drops the hours that start after `time`; answers how many.
  std::size_t dropAfter(WallTime time);

  // One sample for each hour [before - n, before), absent where there is no summary.
  std::vector<HourSample> lastHours(int n, const SeriesKey& key, std::int64_t before) const;

  friend bool operator==(const HourHistory&, const HourHistory&) = default;

 private:
  StatColumns columns_;
};

}  // namespace vorbel
