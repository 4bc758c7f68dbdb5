#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZidedezUzar/Snapshot/CoreType.h"

namespace vorbel {

// One CPU cluster's clock reading as the sampler delivers it.
struct ClusterClock {
  std::string id;
  CoreType type = CoreType::general;
  std::vector<std::int64_t> coreIndices;
  std::optional<double> clockMHz;
  std::optional<double> maxClockMHz;

  bool operator==(const ClusterClock&) const = default;
};

}  // namespace vorbel
