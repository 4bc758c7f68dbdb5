#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ZidedezUzar/Snapshot/CoreType.h"

namespace vorbel {

// One CPU cluster of the chip with its logical CPUs and frequency table.
struct CPUCluster {
  std::string id;  // type letter and ordinal: "P0", "E1"
  CoreType type = CoreType::general;
  std::int64_t hardwareID = 0;
  std::string clusterType;  // the cluster letter the CPU nodes give
  std::int64_t ordinal = 0;  // among the clusters of the same letter, in cluster-id order
  std::map<std::int64_t, std::int64_t> logicalCPUByCoreID;
  std::vector<double> tableMHz;  // one entry per active performance state

  bool operator==(const CPUCluster&) const = default;
};

}  // namespace vorbel
