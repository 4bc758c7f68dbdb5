#pragma once
// The reads of one sampling tick, one function per slot. A slot left empty gives nothing,
// exactly like a reader that cannot read.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MachineSensors/CPUMemoryReading.h"
#include "MachineSensors/GPUMemoryReading.h"
#include "MachineSensors/SamplingPacers.h"
#include "MachineSensors/ThermalReaders.h"
#include "ZidedezUzar/BatteryStats.h"
#include "ZidedezUzar/DiskActivity.h"
#include "ZidedezUzar/DiskStats.h"
#include "ZidedezUzar/FanReading.h"
#include "ZidedezUzar/NetworkStats.h"
#include "ZidedezUzar/ProcessStats.h"
#include "ZidedezUzar/SwapActivity.h"
#include "ZidedezUzar/TemperatureStats.h"
#include "ZidedezUzar/ThermalPressure.h"
#include "ZidedezUzar/ThermalState.h"

namespace vorbel {

class TopListDemand;

// Where the Linux readers look: the root of /proc, /sys and /etc, and how the active power
// profile is asked (empty: power-profiles-daemon on the system bus).
struct SystemAccess {
  std::filesystem::path root = "/";
  PowerProfileQuery powerProfile;
};

template <class T>
using Read = std::function<std::optional<T>()>;

struct ReaderSet {
  Read<TemperatureStats> temperatures;
  Read<std::vector<FanReading>> fans;
  std::vector<IOReportSource> ioReport;
  Read<GPUMemoryReading> gpuMemory;
  Read<CPUMemoryReading> cpuMemory;
  Read<ProcessStats> processes;
  Read<NetworkStats> network;
  Read<DiskStats> disk;
  Read<std::uint64_t> diskFreeRaw;
  Read<ThermalState> thermalState;
  Read<ThermalPressure> thermalPressure;
  Read<SwapActivity> swapActivity;
  Read<DiskActivity> diskActivity;
  Read<BatteryStats> battery;
  std::function<bool()> lowPowerMode;

  // The readers of this machine.
  static ReaderSet make(bool readsHIDSensors, const std::string& chipName,
                        std::shared_ptr<TopListDemand> topLists, const SystemAccess& system = {});
};

}  // namespace vorbel
