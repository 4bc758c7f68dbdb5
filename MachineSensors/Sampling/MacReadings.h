/*
 * Carries what one tick collected, field by field, from the readers to the snapshot. An empty
 * optional means that the reader is not there or had no result this time. snapshot() is const and
 * leaves the readings as they were.
 */
#pragma once
// The raw result of one sampling tick, and the snapshot made of it.
#include <optional>
#include <vector>

#include "MachineSensors/Sampling/CPUMemoryReading.h"
#include "MachineSensors/Sampling/GPUMemoryReading.h"
#include "MachineSensors/Sampling/IOReportReading.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {

struct MacReadings {
  std::optional<TemperatureStats> temperatures;
  std::optional<std::vector<FanReading>> fans;
  std::optional<IOReportReading> ioReport;
  // The IOReport parts held back in this tick; they become the two held flags of the snapshot.
  IOReportParts ioReportHeld;
  std::optional<GPUMemoryReading> gpuMemory;
  // Feeds three parts of the snapshot: CPU, memory and swap.
  std::optional<CPUMemoryReading> cpuMemory;
  std::optional<ProcessStats> processes;
  std::optional<OllamaStats> ollama;
  // Reaches the snapshot only while ollama is empty.
  std::optional<OllamaAbsence> ollamaAbsence;
  std::optional<std::vector<RunnerState>> runners;  // never an empty list
  std::optional<NetworkStats> network;
  std::optional<DiskStats> disk;
  std::optional<ThermalState> thermalState;
  std::optional<ThermalPressure> thermalPressure;
  std::optional<SwapActivity> swapActivity;
  std::optional<DiskActivity> diskActivity;
  std::optional<BatteryStats> battery;
  bool lowPowerMode = false;

  MetricsSnapshot snapshot(WallTime at, const MachineID& machineID) const;

  bool operator==(const MacReadings&) const = default;
};

}  // namespace vorbel
