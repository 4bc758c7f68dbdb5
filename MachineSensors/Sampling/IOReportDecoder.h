/*
 * Declares the decoding steps, each usable alone: coreResidencies() feeds clusterClockMHz(), and
 * decode() runs both together with power() and gpu(). These expect channels from ioReportDelta(),
 * with `elapsed` as the seconds between the two samples. gpuMemoryUsedBytes() takes the channels
 * of a raw sample instead.
 */
#pragma once
// Turns IOReport channel records into the power, GPU and clock readings of a sample.
// Pure functions of their arguments.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "MachineSensors/Sampling/CPUCluster.h"
#include "MachineSensors/Sampling/IOReportChannel.h"
#include "MachineSensors/Sampling/IOReportReading.h"

namespace vorbel::IOReportDecoder {

const std::set<std::string, std::less<>>& idleStateNames();  // "IDLE", "DOWN", "OFF"

// Time one channel spent active and idle. The tick sums are kept beside the clock so that several
// cores can be merged; averaging their clocks would ignore how long each was active.
struct Residency {
  double activeTicks = 0;
  double weightedMHzTicks = 0;
  double idleTicks = 0;
  // Weighted ticks divided by active ticks; none when there was no active time.
  std::optional<double> clockMHz;
  bool operator==(const Residency&) const = default;
};

// Letter and cluster are compared with a CPUCluster's clusterType and ordinal; core is a key of
// its logicalCPUByCoreID, not a logical CPU number.
struct CoreChannelName {
  std::string letter;
  std::int64_t cluster = 0;
  std::int64_t core = 0;
  bool operator==(const CoreChannelName&) const = default;
};

// The channels of a sample, only those of `group` when one is given.
std::vector<IOReportChannel> channels(const IOReportSample& sample,
                                      const std::optional<std::string>& group = std::nullopt);

std::optional<IOReportReading> decode(const std::vector<IOReportChannel>& channels,
                                      const std::vector<CPUCluster>& clusters,
                                      const std::vector<double>& gpuTableMHz, bool pmgrEnergyFrozen,
                                      double elapsed);

std::optional<Residency> residency(const std::vector<IOReportState>& states,
                                   const std::vector<double>& tableMHz);
std::optional<CoreChannelName> parseCoreChannelName(std::string_view name);
// Keyed by logical CPU number; CPUs without a usable channel are absent.
std::map<std::int64_t, Residency> coreResidencies(const std::vector<IOReportChannel>& channels,
                                                  const std::vector<CPUCluster>& clusters);
std::optional<double> clusterClockMHz(const CPUCluster& cluster,
                                      const std::map<std::int64_t, Residency>& coreResidencies);
std::optional<double> watts(const std::vector<const IOReportChannel*>& channels, double elapsed);
std::optional<double> wattsIfAnyNonZero(const std::vector<const IOReportChannel*>& channels,
                                        double elapsed);
std::optional<PowerStats> power(const std::vector<IOReportChannel>& channels, bool pmgrEnergyFrozen,
                                double elapsed);
std::optional<GPUStats> gpu(const std::vector<IOReportChannel>& channels,
                            const std::vector<double>& tableMHz);
std::optional<std::uint64_t> gpuMemoryUsedBytes(const std::vector<IOReportChannel>& channels);

}  // namespace vorbel::IOReportDecoder
