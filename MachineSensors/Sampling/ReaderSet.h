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

#include "MachineSensors/Sampling/CPUMemoryReading.h"
#include "MachineSensors/Sampling/GPUMemoryReading.h"
#include "MachineSensors/Sampling/SamplingPacers.h"
#include "MachineSensors/Sampling/ThermalReaders.h"
#include "ZidedezUzar/Snapshot/BatteryStats.h"
#include "ZidedezUzar/Snapshot/DiskActivity.h"
#include "ZidedezUzar/Snapshot/DiskStats.h"
#include "ZidedezUzar/Snapshot/FanReading.h"
#include "ZidedezUzar/Snapshot/NetworkStats.h"
#include "ZidedezUzar/Snapshot/ProcessStats.h"
#include "ZidedezUzar/Snapshot/SwapActivity.h"
#include "ZidedezUzar/Snapshot/TemperatureStats.h"
#include "ZidedezUzar/Snapshot/ThermalPressure.h"
#include "ZidedezUzar/Snapshot/ThermalState.h"

namespace vorbel {

class IOReportDemand;
class ProcessListing;
class TopListDemand;

// Where the Linux readers look: the root of /proc, /sys and /etc, how the active power profile
// is asked (empty: power-profiles-daemon on the system bus), and the listing of processes the
// process reader shares with the other readers of a tick (empty: a listing of its own).
struct SystemAccess {
  std::filesystem::path root = "/";
  PowerProfileQuery powerProfile;
  std::shared_ptr<ProcessListing> processes;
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

  // The readers of this machine; `viewers` (may be null) tells the process reader which
  // windows are on screen.
  static ReaderSet make(bool readsHIDSensors, const std::string& chipName,
                        std::shared_ptr<TopListDemand> topLists, const SystemAccess& system = {},
                        std::shared_ptr<IOReportDemand> viewers = nullptr);
};

}  // namespace vorbel
