#pragma once
#include <optional>

#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/History/MinuteStat.h"

namespace vorbel {

// One minute of a series: its start and its summary, absent when there is none.
struct MinuteSample {
  WallTime start;
  std::optional<MinuteStat> stat;

  bool operator==(const MinuteSample&) const = default;
};

}  // namespace vorbel
