#pragma once
#include <cstdint>
#include <optional>

namespace vorbel {

// One fan's speed, rpm.
struct FanReading {
  std::int64_t index = 0;
  double rpm = 0;
  std::optional<double> minRPM;
  std::optional<double> maxRPM;

  bool operator==(const FanReading&) const = default;
};

}  // namespace vorbel
