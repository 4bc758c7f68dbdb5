#pragma once
#include <cstdint>
#include <optional>

#include "ZidedezUzar/Snapshot/CoreType.h"

namespace vorbel {

// One core in one sample.
struct CoreStats {
  std::int64_t index = 0;  // logical CPU number, unique within a sample
  CoreType type = CoreType::general;
  double load = 0;  // 0 to 1
  std::optional<double> clockMHz;

  bool operator==(const CoreStats&) const = default;
};

}  // namespace vorbel
