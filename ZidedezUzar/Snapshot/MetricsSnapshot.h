#pragma once
// One machine's readings at an instant. An absent part means no reading (the source did not
// get or does not read it); it is never the same as a part full of zeros.
#include <optional>
#include <vector>

#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/Snapshot/BatteryStats.h"
#include "ZidedezUzar/Snapshot/ClockSlowdown.h"
#include "ZidedezUzar/Snapshot/CPUStats.h"
#include "ZidedezUzar/Snapshot/DiskActivity.h"
#include "ZidedezUzar/Snapshot/DiskStats.h"
#include "ZidedezUzar/Snapshot/FanReading.h"
#include "ZidedezUzar/Snapshot/GPUStats.h"
#include "ZidedezUzar/Board/MachineID.h"
#include "ZidedezUzar/Snapshot/MemoryStats.h"
#include "ZidedezUzar/Snapshot/NetworkStats.h"
#include "ZidedezUzar/Snapshot/OllamaAbsence.h"
#include "ZidedezUzar/Snapshot/OllamaStats.h"
#include "ZidedezUzar/Snapshot/PowerStats.h"
#include "ZidedezUzar/Snapshot/ProcessStats.h"
#include "ZidedezUzar/LocalAI/RunnerState.h"
#include "ZidedezUzar/Snapshot/SwapActivity.h"
#include "ZidedezUzar/Snapshot/SwapStats.h"
#include "ZidedezUzar/Snapshot/TemperatureStats.h"
#include "ZidedezUzar/Snapshot/ThermalPressure.h"
#include "ZidedezUzar/Snapshot/ThermalState.h"
#include "ZidedezUzar/Snapshot/ThrottleSignals.h"

namespace vorbel {

struct ChipProfile;

struct MetricsSnapshot {
  WallTime timestamp;  // when the sample began
  MachineID machineID;
  std::optional<CPUStats> cpu;
  std::optional<TemperatureStats> temperatures;
  std::optional<std::vector<FanReading>> fans;
  std::optional<PowerStats> power;
  std::optional<GPUStats> gpu;
  std::optional<MemoryStats> memory;
  std::optional<SwapStats> swap;
  std::optional<NetworkStats> network;
  std::optional<DiskStats> disk;
  std::optional<ProcessStats> processes;
  std::optional<OllamaStats> ollama;
  std::optional<OllamaAbsence> ollamaAbsence;  // why `ollama` is absent
  std::optional<std::vector<RunnerState>> runners;
  std::optional<std::vector<RunnerKind>> runnersSeen;  // the runner kinds found on this machine
  std::optional<ThermalState> thermalState;
  std::optional<ThermalPressure> thermalPressure;
  std::optional<SwapActivity> swapActivity;
  std::optional<DiskActivity> diskActivity;
  std::optional<BatteryStats> battery;
  std::optional<bool> lowPowerMode;
  // True when the sampler held these readings back: their values repeat an earlier reading.
  std::optional<bool> powerAndGPUHeld;
  std::optional<bool> cpuClocksHeld;

  // The readings the clock-slowdown rule looks at.
  ThrottleSignals throttle() const;
  std::optional<ClockSlowdown> cpuSlowdown(const ChipProfile& chip) const;
  std::optional<ClockSlowdown> gpuSlowdown() const;
  bool isCPUSlowedByHeat(const ChipProfile& chip) const;
  bool isGPUSlowedByHeat() const;
  // The chip's super-core full speed for a super throttle cluster when known, else the
  // cluster's own.
  static std::optional<double> cpuFullSpeedMHz(const ThrottleSignals& throttle,
                                               const ChipProfile& chip);

  bool operator==(const MetricsSnapshot&) const = default;
};

}  // namespace vorbel
