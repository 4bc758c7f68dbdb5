#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "ZidedezUzar/Snapshot/ClusterClock.h"
#include "ZidedezUzar/Snapshot/ClusterStats.h"
#include "ZidedezUzar/Snapshot/CoreStats.h"

namespace vorbel {

// The CPU part of a snapshot.
struct CPUStats {
  // The most cores anything draws or keeps per machine: beyond the CPUs a Linux process can name
  // in a default CPU set (CPU_SETSIZE), far beyond any machine this app runs on. A count or a
  // list of cores read from a file or a peer is cut to it before anything is built from it.
  static constexpr std::int64_t maxCores = 1024;

  std::vector<CoreStats> cores;        // in the order the sampler read them
  std::vector<ClusterStats> clusters;  // sorted by class rank, then id

  // Keeps the cores and groups them into clusters: each clock claims its listed cores not yet
  // claimed; unclaimed cores form one clock-less cluster per class.
  static CPUStats fromClusterClocks(std::vector<CoreStats> cores,
                                    const std::vector<ClusterClock>& clusterClocks);

  // Mean load of all cores; none without cores.
  std::optional<double> averageLoad() const;
  // Mean load of the cores of one class; none when there is no such core.
  std::optional<double> averageLoad(CoreType type) const;
  std::vector<ClusterStats> clustersOf(CoreType type) const;
  // The whole CPU's load: the mean over cores, else the clusters' loads weighted by core count.
  std::optional<double> overallLoad() const;

  bool operator==(const CPUStats&) const = default;
};

}  // namespace vorbel
