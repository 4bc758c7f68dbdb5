#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZidedezUzar/Snapshot/CoreType.h"

namespace vorbel {

// One CPU cluster in one sample.
struct ClusterStats {
  std::string id;
  CoreType type = CoreType::general;
  std::vector<std::int64_t> coreIndices;  // in the order of the sample's core list
  double averageLoad = 0;
  std::optional<double> clockMHz;
  std::optional<double> maxClockMHz;

  std::size_t coreCount() const { return coreIndices.size(); }

  bool operator==(const ClusterStats&) const = default;
};

}  // namespace vorbel
