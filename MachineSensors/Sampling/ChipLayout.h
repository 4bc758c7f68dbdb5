#pragma once
// The chip's CPU clusters with their frequency tables and the GPU's frequency table, read once
// per live source for turning performance-state residencies into clocks.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "MachineSensors/Sampling/CPUCluster.h"
#include "MachineSensors/Sampling/ClusterCPUNode.h"

namespace vorbel {

struct ChipLayout {
  std::vector<CPUCluster> clusters;  // in cluster-id order
  std::vector<double> gpuTableMHz;

  struct Key {
    std::int64_t clusterID = 0;
    std::string letter;
    auto operator<=>(const Key&) const = default;
  };

  // The layout of this machine (cpufreq policies and the GPU's clock levels under `root`);
  // missing pieces give empty lists (the Linux IOReport source tells what is missing).
  static ChipLayout read(const std::filesystem::path& root = "/");

  // Cluster id to frequency-table number from 8-byte records (byte 1: cluster, byte 0: table);
  // empty unless every given cluster id is named exactly once.
  static std::map<std::int64_t, std::int64_t> clusterIndexMap(
      std::span<const std::uint8_t> accClusters, const std::set<std::int64_t>& clusterIDs);
  // MHz values of 8-byte frequency records (hertz when the largest is above 99,999,999,
  // else kilohertz); zero entries dropped.
  static std::vector<double> tableMHz(std::span<const std::uint8_t> bytes);
  static std::vector<CPUCluster> makeClusters(const std::vector<ClusterCPUNode>& nodes,
                                          const std::map<std::string, CoreType>& letterTypes,
                                          const std::map<std::int64_t, std::vector<double>>& tables);

  // The letter table for the class of the first performance level: {"P": it, "M":
  // performance, "E": efficiency} for a super or performance first level, else empty.
  static std::map<std::string, CoreType> clusterTypeMap(std::optional<CoreType> firstLevel);

  bool operator==(const ChipLayout&) const = default;
};

}  // namespace vorbel
