/*
 * Turns a way of building readers into a stream of live machine updates. Two constructors wrap
 * their arguments in such a builder and hand it to the third, which only stores it, so no
 * constructor makes a reader. updates() gives the builder, the interval and the clock to the
 * sample loop, together with a step that ticks the readers once and wraps the result.
 */
#include "MachineSensors/Sampling/MacMachineSource.h"

#include "ZidedezUzar/Board/SampleLoop.h"

namespace vorbel {

// The machine is passed on as a copy, not moved, because chipName is read from it in the same call
// and the order of evaluating arguments is unspecified.
MacMachineSource::MacMachineSource(MachineInfo machine, Duration interval, bool readsHIDSensors,
                                   std::shared_ptr<OllamaSwitch> ollamaSwitch,
                                   std::shared_ptr<ExtraPortsBox> extraPorts,
                                   std::shared_ptr<TopListDemand> topLists,
                                   std::shared_ptr<IOReportDemand> ioReportDemand,
                                   const SystemAccess& system)
    : MacMachineSource(machine, interval, [=, chipName = machine.chip.name] {
        return MacReaders::make(readsHIDSensors, chipName, ollamaSwitch, extraPorts, topLists,
                                ioReportDemand, system);
      }) {}

MacMachineSource::MacMachineSource(MachineInfo machine, const SystemAccess& system)
    : MacMachineSource(machine, std::chrono::seconds(1), [system, chipName = machine.chip.name] {
        return std::make_unique<MacReaders>(ReaderSet::make(false, chipName, nullptr, system));
      }) {}

// Only the clock's address is kept, so the clock must outlive this source.
MacMachineSource::MacMachineSource(MachineInfo machine, Duration interval, MakeReaders makeReaders,
                                   const Clock& clock)
    : machine_(std::move(machine)),
      interval_(interval),
      makeReaders_(std::move(makeReaders)),
      clock_(&clock) {}

MachineUpdateStream MacMachineSource::updates() {
  // The step captures a copy of the id rather than this object, so running a tick needs nothing
  // from the source.
  return SampleLoop::stream(
      interval_, *clock_, makeReaders_,
      [id = machine_.id](std::unique_ptr<MacReaders>& readers, WallTime at,
                         std::stop_token stop) -> std::optional<MachineUpdate> {
        const MacReadings readings = readers->tick(stop);
        return MachineUpdate{id, MachineStatus::live, readings.snapshot(at, id)};
      });
}

}  // namespace vorbel
