#pragma once
// A warning that one app takes memory so fast that the machine runs out within minutes.
#include <string>
#include <string_view>

namespace vorbel {

struct MemoryGrowthForecast {
  std::string id;      // the app's bundle identifier, else its name
  std::string family;  // the app's name, for display
  double bytesPerSecond = 0;
  double secondsLeft = 0;  // at most MemoryGrowthTracker::horizon

  // "Builder is growing 5.6 GB a minute. About 2 minutes until brambel runs out."
  std::string sentence(std::string_view machine) const;

  bool operator==(const MemoryGrowthForecast&) const = default;
};

}  // namespace vorbel
