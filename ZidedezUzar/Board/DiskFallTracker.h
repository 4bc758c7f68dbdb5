#pragma once
// Follows one machine's free disk space over the last five minutes and forecasts when the
// disk is full, if free space is falling steadily and would run out within two hours.
#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/Board/DiskFillForecast.h"
#include "ZidedezUzar/Snapshot/DiskStats.h"

namespace vorbel {

class DiskFallTracker {
 public:
  // The longest time to full, in seconds, for which a forecast is given.
  static constexpr double horizon = 7200;

  // Takes one reading; one without a time, or not later than the last, is ignored. A rise of
  // free space by more than 100 MB starts afresh.
  void add(const std::optional<DiskStats>& disk);
  void reset() { samples_.clear(); }

  std::optional<DiskFillForecast> forecast() const;

  bool operator==(const DiskFallTracker&) const = default;

 private:
  struct Sample {
    WallTime at;
    std::uint64_t free;       // as the file system counts it: the fall is measured on this
    std::uint64_t available;  // as the user is shown it: the time to full is worked out on this
    bool operator==(const Sample&) const = default;
  };

  std::vector<Sample> samples_;  // oldest first, strictly increasing times
};

}  // namespace vorbel
