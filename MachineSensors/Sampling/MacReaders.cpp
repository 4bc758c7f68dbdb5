/*
 * Builds the readers of one stream and runs them tick by tick into one MacReadings. make() wires
 * the reader set, the Ollama poller and the runner monitor to a shared process listing. Each tick
 * first settles the Ollama state and the demand for lists, then samples the runners with that
 * state, then calls the other readers in turn. The tick number and the demand flags carry over
 * from one tick to the next, so ticks must not overlap.
 */
#include "MachineSensors/Sampling/MacReaders.h"

#include "MachineSensors/Ollama/OllamaProbe.h"
#include "MachineSensors/Sampling/Linux/ProcessListing.h"
#include "MachineSensors/Sampling/IOReportDemand.h"
#include "MachineSensors/Sampling/TopListDemand.h"

namespace vorbel {
namespace {

// A reader that is not set counts as one without a result, so a reader set may leave out what the
// machine lacks.
template <class T>
std::optional<T> call(const Read<T>& read) {
  return read ? read() : std::nullopt;
}

}  // namespace

MacReaders::MacReaders(ReaderSet readers)
    : MacReaders(std::move(readers), LocalAIReaders{}, nullptr, nullptr) {}

// The number of IOReport pacers is taken from readers_, not from the parameter it was moved out
// of; this works because readers_ is declared before ioReport_ and is therefore built first.
MacReaders::MacReaders(ReaderSet readers, LocalAIReaders localAI,
                       std::shared_ptr<TopListDemand> topLists,
                       std::shared_ptr<IOReportDemand> ioReportDemand, std::shared_ptr<ProcessListing> processes)
    : readers_(std::move(readers)),
      localAI_(std::move(localAI)),
      listing_(std::move(processes)),
      topLists_(std::move(topLists)),
      ioReportDemand_(std::move(ioReportDemand)),
      ioReport_(readers_.ioReport.size()) {}

std::unique_ptr<MacReaders> MacReaders::make(bool readsHIDSensors, const std::string& chipName,
                                             std::shared_ptr<OllamaSwitch> ollamaSwitch,
                                             std::shared_ptr<ExtraPortsBox> extraPorts,
                                             std::shared_ptr<TopListDemand> topLists,
                                             std::shared_ptr<IOReportDemand> ioReportDemand,
                                             const SystemAccess& system) {
  // The runner scan and the process read share one listing of the processes per tick.
  SystemAccess access = system;
  // A listing the caller supplied is kept. This must come before the reader set and the runner
  // monitor are made, as both receive it from here.
  if (!access.processes) access.processes = std::make_shared<ProcessListing>(access.root);
  ReaderSet readers = ReaderSet::make(readsHIDSensors, chipName, topLists, access, ioReportDemand);
  LocalAIReaders localAI;
  // The poller gets a copy of the switch and the monitor, made last, takes the original; swapping
  // the two lines would hand the poller an empty pointer.
  localAI.ollama = std::make_unique<OllamaPoller>(ollamaSwitch, OllamaProbe::live());
  localAI.runners = std::make_unique<RunnerMonitor>(std::move(ollamaSwitch), std::move(extraPorts), access.processes);
  return std::make_unique<MacReaders>(std::move(readers), std::move(localAI), std::move(topLists),
                                      std::move(ioReportDemand), access.processes);
}

MacReadings MacReaders::tick(std::stop_token stop) {
  // Lives until the tick returns, so every read below happens while it exists.
  std::optional<ProcessListing::Tick> listing;
  if (listing_) listing.emplace(*listing_);
  // 1. The first snapshot already carries the Ollama state.
  if (waitsForFirstPoll_ && localAI_.ollama) {
    // Cleared before the wait, so a wait cut short by the stop token is not repeated on the next
    // tick.
    waitsForFirstPoll_ = false;
    localAI_.ollama->waitForFirstPoll(stop);
  }

  // 2. Lists that just appeared, or an app picker opened or closed, force a process read.
  const bool shown = topLists_ && topLists_->shown();
  const bool allApps = topLists_ && topLists_->allApps();
  // Showing the lists counts as a change but hiding them does not, since nobody then needs fresh
  // processes. The picker counts both ways: with the lists shown throughout, opening and later
  // closing it forces two reads, one at each change.
  const bool demandChanged = (shown && !topListsWereShown_) || allApps != pickerWasOpen_;
  topListsWereShown_ = shown;
  pickerWasOpen_ = allApps;

  // The Ollama poller's newest reading, read once so the runners and the Ollama part of one
  // snapshot come from the same poll.
  OllamaReading ollama;
  if (localAI_.ollama) ollama = localAI_.ollama->latestResult();

  // 3. Runners.
  std::vector<RunnerState> runnerStates;
  // Must run before the stats are moved into the readings further down.
  if (localAI_.runners) runnerStates = localAI_.runners->sample(ollama.stats);

  MacReadings readings;
  // 4. IOReport.
  PacedIOReport ioReport = readIOReport(readers_.ioReport, ioReport_, ioReportDemand_.get(), tick_);
  readings.ioReport = std::move(ioReport.reading);
  readings.ioReportHeld = ioReport.held;
  // 5-8.
  readings.temperatures = call(readers_.temperatures);
  readings.fans = call(readers_.fans);
  readings.gpuMemory = call(readers_.gpuMemory);
  readings.cpuMemory = call(readers_.cpuMemory);
  // 9. Processes.
  readings.processes =
      processes_.update(tick_, demandChanged, [this] { return call(readers_.processes); });
  // 10. Ollama.
  readings.ollama = std::move(ollama.stats);
  readings.ollamaAbsence = ollama.absence;
  // 11-13.
  if (!runnerStates.empty()) readings.runners = std::move(runnerStates);
  readings.network = call(readers_.network);
  disk_.update(tick_, readers_.disk, readers_.diskFreeRaw);
  // A copy: the value also stays in the pacer.
  readings.disk = disk_.value;
  // 14.
  readings.thermalState = call(readers_.thermalState);
  readings.thermalPressure = call(readers_.thermalPressure);
  readings.swapActivity = call(readers_.swapActivity);
  readings.diskActivity = call(readers_.diskActivity);
  readings.battery = call(readers_.battery);
  // A missing reader reads as off here, because this field has no empty state.
  readings.lowPowerMode = readers_.lowPowerMode && readers_.lowPowerMode();
  // 15.
  ++tick_;
  // The count goes up only after the last read, so the IOReport, process and disk pacing of one
  // tick all see the same number, starting at 0.
  return readings;
}

}  // namespace vorbel
