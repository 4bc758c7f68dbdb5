/*
 * Holds what one sampling tick gathered, one field for each source, and converts it to a snapshot
 * for a given time and machine. An empty optional keeps an absent reading apart from a reading of
 * zero.
 */
#pragma once
// The raw result of one sampling tick, and the snapshot made of it.
#include <optional>
#include <vector>

#include "MachineSensors/CPUMemoryReading.h"
#include "MachineSensors/GPUMemoryReading.h"
#include "MachineSensors/IOReportReading.h"
#include "ZidedezUzar/MetricsSnapshot.h"

namespace vorbel {

struct MacReadings {
  std::optional<TemperatureStats> temperatures;
  std::optional<std::vector<FanReading>> fans;
  std::optional<IOReportReading> ioReport;
  IOReportParts ioReportHeld;
  std::optional<GPUMemoryReading> gpuMemory;
  std::optional<CPUMemoryReading> cpuMemory;
  std::optional<ProcessStats> processes;
  std::optional<OllamaStats> ollama;
  std::optional<OllamaAbsence> ollamaAbsence;
  std::optional<std::vector<RunnerState>> runners;  // never an empty list
  std::optional<NetworkStats> network;
  std::optional<DiskStats> disk;
  std::optional<ThermalState> thermalState;
  std::optional<ThermalPressure> thermalPressure;
  std::optional<SwapActivity> swapActivity;
  std::optional<DiskActivity> diskActivity;
  std::optional<BatteryStats> battery;
  // A plain flag, unlike its neighbours: false is also its value when nothing has set it.
  bool lowPowerMode = false;

  MetricsSnapshot snapshot(WallTime at, const MachineID& machineID) const;

  // Compares member by member, so a new field joins the comparison by itself and its type must
  // support ==.
  bool operator==(const MacReadings&) const = default;
};

}  // namespace vorbel
