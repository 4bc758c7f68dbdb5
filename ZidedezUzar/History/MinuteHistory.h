#pragma once
// The minute tier (one summary per series for each minute of the last two days) with its hour
// tier: the unit a history file stores.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Base/Expected.h"
#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/History/HistoryFormatError.h"
#include "ZidedezUzar/History/HourHistory.h"
#include "ZidedezUzar/History/MinuteSample.h"
#include "ZidedezUzar/History/StatColumns.h"

namespace vorbel {

class MinuteHistory {
 public:
  using FormatError = HistoryFormatError;

  static constexpr std::size_t capacity = 2880;
  static constexpr std::chrono::seconds keepFor{172'800};
  // Minute indices whose start lies within ±2^62 ms of 1970 (see HourHistory::validHours).
  static constexpr std::int64_t validMinutes = (std::int64_t{1} << 62) / 60'000;

  explicit MinuteHistory(std::size_t capacity = MinuteHistory::capacity)
      : columns_(capacity), hours_(HourHistory::capacity) {}
  MinuteHistory(StatColumns minutes, HourHistory hours)
      : columns_(std::move(minutes)), hours_(std::move(hours)) {}

  // Whole minutes of universal time since 1970, rounded down.
  static std::int64_t minute(WallTime containing);
  static WallTime start(std::int64_t minute);

  bool isEmpty() const { return columns_.isEmpty() && hours_.isEmpty(); }
  const RingBuffer<std::int64_t>& minutes() const { return columns_.buckets(); }
  const StatColumns& columns() const { return columns_; }
  const HourHistory& hours() const { return hours_; }

  bool append(std::int64_t minute, const SeriesStats& stats) {
    return columns_.append(minute, stats);
  }
  // Appends the other's minutes after our newest minute and its hours after our newest hour.
  void append(const MinuteHistory& other);
  // Summarises, in order, every finished hour below `before` that has minutes after the newest
  // stored hour; an hour without any summary adds no bucket.
  void rollUpHours(std::int64_t before);
  // Drops the minutes (hours) that start before `time`.
  void prune(WallTime before);
  void pruneHours(WallTime before);
  // How many minutes start before `time`: what prune(time) would drop, without dropping them.
  std::size_t minutesBefore(WallTime time) const;
  // Drops the minutes and hours that start after `time`; answers how many buckets went.
  std::size_t dropAfter(WallTime time);

  // One sample for each minute [before - n, before), absent where there is no summary.
  std::vector<MinuteSample> lastMinutes(int n, const SeriesKey& key, std::int64_t before) const;

  // The file form: magic "VRBH", version 2, the minutes block, the hours block.
  std::string encoded() const;
  // Reads version 2 or version 1 (without hours); nothing partial on failure.
  static Expected<MinuteHistory, FormatError> decoded(std::string_view bytes);

  friend bool operator==(const MinuteHistory&, const MinuteHistory&) = default;

 private:
  StatColumns columns_;
  HourHistory hours_;
};

}  // namespace vorbel
