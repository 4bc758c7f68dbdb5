#include "MachineSensors/ReaderSet.h"

#include "MachineSensors/ActivityReaders.h"
#include "MachineSensors/BatteryReader.h"
#include "MachineSensors/CPUMemoryReader.h"
#include "MachineSensors/Linux/SystemBus.h"
#include "MachineSensors/VolumeCapacity.h"

namespace vorbel {
namespace {

// Binds a reader object (shared by the set's copies) to a slot.
template <class Reader>
auto bind(std::shared_ptr<Reader> reader) {
  return [reader] { return reader->read(); };
}

PowerProfileQuery systemPowerProfile() {
  auto client = std::make_shared<PowerProfilesClient>();
  return [client] { return client->activeProfile(); };
}

}  // namespace

ReaderSet ReaderSet::make(bool /*readsHIDSensors*/, const std::string& /*chipName*/,
                          std::shared_ptr<TopListDemand> /*topLists*/, const SystemAccess& system) {
  const std::filesystem::path& root = system.root;
  ReaderSet set;
  // Temperatures, fans, IOReport sources, GPU memory and processes join with their readers;
  // `readsHIDSensors`, `chipName` and `topLists` are theirs.
  set.cpuMemory = [reader = std::make_shared<CPUMemoryReader>(root)]() -> std::optional<CPUMemoryReading> {
    return reader->read();
  };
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
