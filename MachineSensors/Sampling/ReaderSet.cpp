#include "MachineSensors/Sampling/ReaderSet.h"

#include <mutex>

#include "MachineSensors/Sampling/ActivityReaders.h"
#include "MachineSensors/Sampling/BatteryReader.h"
#include "MachineSensors/Sampling/CPUMemoryReader.h"
#include "MachineSensors/Sampling/ChipLayout.h"
#include "MachineSensors/Sampling/FanReader.h"
#include "MachineSensors/Sampling/GPUMemoryReader.h"
#include "MachineSensors/Sampling/GPUWorkingSet.h"
#include "MachineSensors/Sampling/IOReportReader.h"
#include "MachineSensors/Sampling/Linux/HwmonKeyTable.h"
#include "MachineSensors/Sampling/Linux/LinuxIOReportSource.h"
#include "MachineSensors/Sampling/ProcessReader.h"
#include "MachineSensors/Sampling/TemperatureReader.h"
#include "MachineSensors/Sampling/Linux/SystemBus.h"
#include "MachineSensors/Sampling/VolumeCapacity.h"
#include "Platform/Base/Log.h"

namespace vorbel {
namespace {

// Binds a reader object (shared by the set's copies) to a slot.
template <class Reader>
auto bind(std::shared_ptr<Reader> reader) {
  return [reader] { return reader->read(); };
}

// Every stream builds its readers afresh; what the machine lacks does not change, so it is
// logged for the first one only. A machine without cpufreq, RAPL, a GPU or hwmon is normal: it
// is told for information, not as an error.
void tellMissingCountersOnce(const IOReportChannelSource& source) {
  static std::once_flag told;
  std::call_once(told, [&] {
    const Logger log("IOReportReader");
    for (const std::string& missing : source.missingCounters().value_or(std::vector<std::string>())) {
      log.info("{}", missing);
    }
  });
}

PowerProfileQuery systemPowerProfile() {
  auto client = std::make_shared<PowerProfilesClient>();
  return [client] { return client->activeProfile(); };
}

}  // namespace

ReaderSet ReaderSet::make(bool readsHIDSensors, const std::string& chipName,
                          std::shared_ptr<TopListDemand> topLists, const SystemAccess& system,
                          std::shared_ptr<IOReportDemand> viewers) {
  const std::filesystem::path& root = system.root;
  ReaderSet set;
  // The temperature and fan readers share one controller connection (the hwmon key table).
  auto smc = std::make_shared<SMCClient>(
      // Most virtual machines have no hardware monitors: looked for again each half minute.
      SMCClient::retryingEvery(60, [root] { return HwmonKeyTable::open(root); }));
  set.temperatures = [reader = std::shared_ptr(TemperatureReader::make(readsHIDSensors, smc,
                                                                       chipName, root))] {
    return reader->read();
  };
  set.fans = bind(std::make_shared<FanReader>(smc));

  const ChipLayout layout = ChipLayout::read(root);
  auto source = std::make_shared<LinuxIOReportSource>(root, layout);
  tellMissingCountersOnce(*source);
  std::shared_ptr<IOReportReader> powerReader;
  // Linux has no running system version the IOReport tables know of.
  for (auto& made : IOReportReader::makeReaders(source, layout, 0)) {
    std::shared_ptr<IOReportReader> reader = std::move(made);
    if (!powerReader && reader->parts().contains(IOReportParts::powerAndGPU())) powerReader = reader;
    set.ioReport.push_back({reader->parts(), [reader] { return reader->read(); }});
  }
  GPUWorkingSet& workingSet = GPUWorkingSet::shared();
  if (!workingSet.cached()) workingSet.refresh(GPUWorkingSet::live(root));
  auto gpuMemory = std::make_shared<GPUMemoryReader>(
      [powerReader]() -> std::optional<std::uint64_t> {
        return powerReader ? powerReader->gpuMemoryUsedBytes() : std::nullopt;
      },
      [&workingSet] { return workingSet.cached(); });
  set.gpuMemory = bind(gpuMemory);
  set.cpuMemory = [reader = std::make_shared<CPUMemoryReader>(root)]() -> std::optional<CPUMemoryReading> {
    return reader->read();
  };
  set.processes =
      bind(std::shared_ptr(ProcessReader::make(std::move(topLists), root, std::move(viewers), system.processes)));
  set.network = bind(std::make_shared<NetworkReader>(root));
  auto thermal = std::make_shared<ThermalSignals>(root);
  // One read of the zones serves both: the state is read first in every tick.
  set.thermalState = [thermal]() -> std::optional<ThermalState> {
    const auto pressure = thermal->read();
    if (!pressure) return std::nullopt;
    return thermalStateFor(*pressure);
  };
  set.thermalPressure = [thermal] { return thermal->last(); };
  set.swapActivity = bind(std::make_shared<SwapActivityReader>(root));
  set.diskActivity = bind(std::make_shared<DiskActivityReader>(root));
  set.battery = bind(std::make_shared<BatteryReader>(root));
  set.disk = [root] { return readRootVolumeCapacity(root); };
  set.diskFreeRaw = [root] { return readRawFreeBytes(root); };
  set.lowPowerMode = [reader = std::make_shared<LowPowerModeReader>(
                          system.powerProfile ? system.powerProfile : systemPowerProfile())] {
    return reader->read();
  };
  return set;
}

}  // namespace vorbel
