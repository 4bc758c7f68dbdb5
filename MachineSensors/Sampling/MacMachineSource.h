#pragma once
// The data source of this machine: one stream of updates per call of updates(), each stream
// with fresh readers sampling once per interval on the continuous clock.
#include <functional>
#include <memory>

#include "MachineSensors/Sampling/MacReaders.h"
#include "ZidedezUzar/Board/MachineSource.h"

namespace vorbel {

class ExtraPortsBox;
class IOReportDemand;
class OllamaSwitch;
class TopListDemand;

class MacMachineSource final : public MachineSource {
 public:
  using MakeReaders = std::function<std::unique_ptr<MacReaders>()>;

  // The application's source.
  MacMachineSource(MachineInfo machine, Duration interval, bool readsHIDSensors,
                   std::shared_ptr<OllamaSwitch> ollamaSwitch,
                   std::shared_ptr<ExtraPortsBox> extraPorts,
                   std::shared_ptr<TopListDemand> topLists,
                   std::shared_ptr<IOReportDemand> ioReportDemand,
                   const SystemAccess& system = {});
  // The speed test's source: no local AI readers and no demand boxes.
  explicit MacMachineSource(MachineInfo machine, const SystemAccess& system = {});
  // Any readers, for tests.
  MacMachineSource(MachineInfo machine, Duration interval, MakeReaders makeReaders,
                   const Clock& clock = ContinuousClock::shared());

  const MachineInfo& machine() const override { return machine_; }
  MachineUpdateStream updates() override;

  Duration interval() const { return interval_; }

 private:
  MachineInfo machine_;
  Duration interval_;
  MakeReaders makeReaders_;
  const Clock* clock_;
};

}  // namespace vorbel
