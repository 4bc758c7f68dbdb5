#pragma once
// A warning that the disk fills up soon at the pace free space is falling.
#include <string>

namespace vorbel {

struct DiskFillForecast {
  double bytesPerSecond = 0;  // how fast free space falls
  double secondsToFull = 0;   // at most DiskFallTracker::horizon

  // "Free space is falling 120 MB a minute. Full in about 1.5 hours."
  std::string sentence() const;

  bool operator==(const DiskFillForecast&) const = default;
};

// A time left in words for forecasts: "a minute", "9 minutes", "25 minutes", "1 hour",
// "1.5 hours". For finite, non-negative seconds.
std::string forecastDurationPhrase(double seconds);

}  // namespace vorbel
