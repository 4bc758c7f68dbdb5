#pragma once
// The readers of one sample stream with their pacers, and the tick that runs them: every read
// in a fixed order, the costly ones paced, the demand boxes consulted, the local AI state
// collected. Used only by the stream's sampling task, one tick at a time.
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "MachineSensors/Sampling/MacReadings.h"
#include "MachineSensors/Ollama/OllamaPoller.h"
#include "MachineSensors/Sampling/ReaderSet.h"
#include "MachineSensors/Runners/RunnerMonitor.h"
#include "MachineSensors/Sampling/SamplingPacers.h"

namespace vorbel {

class ExtraPortsBox;
class IOReportDemand;
class ProcessListing;
class TopListDemand;

struct LocalAIReaders {
  std::unique_ptr<OllamaPoller> ollama;
  std::unique_ptr<RunnerMonitor> runners;
};

class MacReaders {
 public:
  // The speed test's readers: no local AI, no demand boxes.
  explicit MacReaders(ReaderSet readers);
  // The application's readers over a given reader set; `processes` (may be null) is the
  // listing its readers share, one per tick.
  MacReaders(ReaderSet readers, LocalAIReaders localAI, std::shared_ptr<TopListDemand> topLists,
             std::shared_ptr<IOReportDemand> ioReportDemand, std::shared_ptr<ProcessListing> processes = nullptr);

  // The application's readers of this machine, with the Ollama poller and the runner monitor.
  static std::unique_ptr<MacReaders> make(bool readsHIDSensors, const std::string& chipName,
                                          std::shared_ptr<OllamaSwitch> ollamaSwitch,
                                          std::shared_ptr<ExtraPortsBox> extraPorts,
                                          std::shared_ptr<TopListDemand> topLists,
                                          std::shared_ptr<IOReportDemand> ioReportDemand,
                                          const SystemAccess& system = {});

  // One tick. Only the first waits, for the first Ollama poll; `stop` ends that wait.
  MacReadings tick(std::stop_token stop = {});

  std::int64_t ticks() const { return tick_; }

 private:
  ReaderSet readers_;
  LocalAIReaders localAI_;
  std::shared_ptr<ProcessListing> listing_;
  bool waitsForFirstPoll_ = true;
  std::int64_t tick_ = 0;
  std::shared_ptr<TopListDemand> topLists_;
  bool topListsWereShown_ = false;
  bool pickerWasOpen_ = false;
  EveryNthTick<ProcessStats> processes_{.every = 5, .alsoOn = {1}, .value = std::nullopt};
  DiskReadPacer disk_;
  std::shared_ptr<IOReportDemand> ioReportDemand_;
  std::vector<IOReportPacer> ioReport_;
};

}  // namespace vorbel
