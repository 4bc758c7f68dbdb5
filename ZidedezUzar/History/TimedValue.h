#pragma once
#include <optional>

#include "Platform/Base/WallTime.h"

namespace vorbel {

// One second of a live series: its time and its value, absent when there is none.
struct TimedValue {
  WallTime time;
  std::optional<double> value;

  bool operator==(const TimedValue&) const = default;
};

}  // namespace vorbel
