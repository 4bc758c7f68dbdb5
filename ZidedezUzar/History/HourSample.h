#pragma once
#include <optional>

#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/History/MinuteStat.h"

namespace vorbel {

// One hour of a series: its start and its summary, absent when there is none.
struct HourSample {
  WallTime start;
  std::optional<MinuteStat> stat;

  bool operator==(const HourSample&) const = default;
};

}  // namespace vorbel
