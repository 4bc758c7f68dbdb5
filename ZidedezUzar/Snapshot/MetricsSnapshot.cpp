/*
 * Applies the clock-slowdown rule to a snapshot's CPU and GPU. For the CPU, one cluster is picked
 * to stand for the whole, its readings are gathered into signals, and the full speed may be
 * replaced by the chip's before the rule runs. The GPU's readings go to the rule directly. The
 * heat queries only compare the resulting cause.
 */
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

#include "ZidedezUzar/Board/ChipProfile.h"

namespace vorbel {

namespace {

// The cluster whose clock stands for the CPU: the fastest class present, else (all general)
// the clocked clusters; among those the busiest, the first of equal loads.
const ClusterStats* throttleCluster(const CPUStats& cpu) {
  std::optional<CoreType> chosen;
  // Goes from the fastest class down and stops at the first one present. Performance clusters at
  // 0.4 and 0.9 beside an efficiency cluster at 1.0 yield the 0.9 one.
  for (CoreType type : coreTypeClasses) {
    for (const auto& cluster : cpu.clusters) {
      if (cluster.type == type) chosen = type;
    }
    if (chosen) break;
  }
  const ClusterStats* busiest = nullptr;
  for (const auto& cluster : cpu.clusters) {
    // A cluster of the chosen class qualifies even without a clock; the rule then reports no
    // slowdown instead of judging by a slower class.
    const bool candidate = chosen ? cluster.type == *chosen : cluster.clockMHz.has_value();
    if (candidate && (!busiest || cluster.averageLoad > busiest->averageLoad)) busiest = &cluster;
  }
  return busiest;
}

}  // namespace

ThrottleSignals MetricsSnapshot::throttle() const {
  ThrottleSignals signals;
  // Absent parts leave their signals at the defaults; an unset cluster type is how cpuSlowdown
  // learns that no cluster was picked.
  if (cpu) {
    if (const ClusterStats* cluster = throttleCluster(*cpu)) {
      signals.cpuClockMHz = cluster->clockMHz;
      signals.cpuFullSpeedMHz = cluster->maxClockMHz;
      signals.cpuLoad = cluster->averageLoad;
      signals.cpuClusterType = cluster->type;
    }
  }
  if (gpu) {
    signals.gpuClockMHz = gpu->clockMHz;
    signals.gpuFullSpeedMHz = gpu->maxClockMHz;
    signals.gpuLoad = gpu->load;
  }
  signals.thermalState = thermalState;
  signals.thermalPressure = thermalPressure;
  signals.lowPowerMode = lowPowerMode;
  return signals;
}

std::optional<double> MetricsSnapshot::cpuFullSpeedMHz(const ThrottleSignals& signals,
                                                       const ChipProfile& chip) {
  // Only a super cluster takes the chip's figure, and only if the chip has one.
  if (signals.cpuClusterType == CoreType::superCore && chip.superFullSpeedMHz) {
    return chip.superFullSpeedMHz;
  }
  return signals.cpuFullSpeedMHz;
}

std::optional<ClockSlowdown> MetricsSnapshot::cpuSlowdown(const ChipProfile& chip) const {
  const ThrottleSignals signals = throttle();
  if (!signals.cpuClusterType) return std::nullopt;  // no CPU part or no throttle cluster
  return ChipProfile::slowdown(signals.cpuLoad, signals.cpuClockMHz,
                               cpuFullSpeedMHz(signals, chip), thermalPressure, thermalState,
                               lowPowerMode);
}

std::optional<ClockSlowdown> MetricsSnapshot::gpuSlowdown() const {
  if (!gpu) return std::nullopt;
  return ChipProfile::slowdown(gpu->load, gpu->clockMHz, gpu->maxClockMHz, thermalPressure,
                               thermalState, lowPowerMode);
}

bool MetricsSnapshot::isCPUSlowedByHeat(const ChipProfile& chip) const {
  // An absent cause does not equal heat, so missing readings count as not slowed.
  return cpuSlowdown(chip) == ClockSlowdown::heat;
}

bool MetricsSnapshot::isGPUSlowedByHeat() const { return gpuSlowdown() == ClockSlowdown::heat; }

}  // namespace vorbel
