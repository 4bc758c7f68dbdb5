#pragma once

namespace vorbel {

// The mean, smallest and largest value of one series over one minute or one hour.
struct MinuteStat {
  double mean = 0;
  double min = 0;
  double max = 0;

  bool operator==(const MinuteStat&) const = default;
};

}  // namespace vorbel
