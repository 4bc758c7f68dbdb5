#pragma once
// One logical CPU as a member of a CPU cluster: which cluster, of which letter, and which
// core within it.
#include <cstdint>
#include <string>

namespace vorbel {

struct ClusterCPUNode {
  std::int64_t logicalID = 0;
  std::int64_t clusterID = 0;
  std::string clusterType;  // the cluster letter: "P", "M", "E", "C"
  std::int64_t clusterCoreID = 0;
  bool operator==(const ClusterCPUNode&) const = default;
};

}  // namespace vorbel
