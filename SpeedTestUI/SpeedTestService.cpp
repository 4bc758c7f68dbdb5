/*
 * Builds the two forms of the speed test service, each a pair of callbacks that hold copies of
 * what they need and so can be called long after the factory returns. The live listing and the
 * live run each look for the server afresh, and nothing found by one is kept for the other. The
 * listing turns its outcome into a state to show, while a run hands a failure back as an error
 * value. The demo steps through a stored result and reports progress between waits.
 */
#include "SpeedTestUI/SpeedTestService.h"

#include "MachineSensors/Ollama/OllamaEndpoint.h"
#include "MachineSensors/Ollama/OllamaLocalServer.h"
#include "MachineSensors/Ollama/OllamaPoller.h"
#include "MachineSensors/Sampling/Linux/SystemBus.h"
#include "MachineSensors/Sampling/MacMachineSource.h"
#include "MachineSensors/Sampling/ThisMac.h"
#include "MachineSensors/Sampling/ThermalReaders.h"
#include "Platform/Base/UserFolders.h"
#include "SpeedTestUI/SpeedTestSample.h"

namespace vorbel {
namespace {

// An empty list of names becomes noModels, so the installed state made here has at least one name.
SpeedTestModels modelsOf(const Expected<std::vector<std::string>, SpeedTestFailure>& names) {
  if (names) return names->empty() ? SpeedTestModels{SpeedTestModels::Kind::noModels} : SpeedTestModels::installed(*names);
  if (const auto* error = std::get_if<SpeedTestError>(&names.error())) {
    // The server was located a moment earlier but can be gone by the time it is asked, so this
    // error gives the same state as finding none.
    if (error->kind == SpeedTestError::Kind::server && error->server &&
        error->server->kind == OllamaServerError::Kind::noServer) {
      return {SpeedTestModels::Kind::noOllama};
    }
    return SpeedTestModels::failed(error->message());
  }
  // A failure that holds something other than a SpeedTestError has no message to take here, so it
  // gets the bad-reply text.
  return SpeedTestModels::failed(OllamaServerError::of(OllamaServerError::Kind::badReply).description());
}

// The lambda borrows the local client, which works because read() finishes before the client goes
// out of scope.
bool powerSaverIsOn() {
  PowerProfilesClient profiles;
  return LowPowerModeReader([&] { return profiles.activeProfile(); }).read();
}

}  // namespace

// Fills in the parts for the real machine and leaves the assembly to the other overload. The parts
// are functions, not values: the endpoint's port, for one, is read again at each call, so a
// changed setting needs no new service.
SpeedTestService SpeedTestService::live(std::string appVersion) {
  LiveParts parts;
  parts.locate = [] { return OllamaLocalServer::locate(currentOllamaEndpoint().port); };
  // A source and sampler of each run's own, dropped when it ends.
  parts.makeSampler = []() -> std::unique_ptr<MachineSampler> {
    return std::make_unique<SourceSampler>(
        std::make_shared<MacMachineSource>(MachineInfo{MachineID::thisMac(), "", "", ThisMac::chipProfile()}));
  };
  parts.machine = [] { return SpeedTestMachine::current(powerSaverIsOn); };
  // The same look for a service unit or a command that the AI models settings page goes by.
  parts.isInstalled = [] { return OllamaPoller::absenceFromInstall("/", userHomeFolder()) != OllamaAbsence::notInstalled; };
  return live(std::move(appVersion), std::move(parts));
}

// The lambdas copy the parts they use, since `parts` itself ends with this call.
SpeedTestService SpeedTestService::live(std::string appVersion, LiveParts parts) {
  SpeedTestService service;
  service.listModels = [locate = parts.locate, isInstalled = parts.isInstalled](std::stop_token stop) -> SpeedTestModels {
    const auto server = locate();
    if (!server) {
      // isInstalled may be an empty function, and calling that would throw, so it is tested first.
      // Without it the answer stays noOllama.
      const bool missing = isInstalled && !isInstalled();
      return {missing ? SpeedTestModels::Kind::notInstalled : SpeedTestModels::Kind::noOllama};
    }
    return modelsOf(SpeedTest::listModels(*server, stop));
  };
  service.run = [appVersion, parts](const std::string& model, SpeedTestMode mode, const SpeedTest::Progress& progress,
                                    std::stop_token stop) -> Expected<SpeedTestResult, SpeedTestFailure> {
    const auto server = parts.locate();
    if (!server) {
      return unexpected(SpeedTestFailure(SpeedTestError::serverFailed(OllamaServerError::of(OllamaServerError::Kind::noServer))));
    }
    // Declared before the test that is given it, so it is destroyed after the test.
    const std::unique_ptr<MachineSampler> sampler = parts.makeSampler();
    const SpeedTest test(
        *server, *sampler, SpeedTestClock::live(),
        [](Duration wait, std::stop_token token) { return ContinuousClock::shared().sleepFor(wait, Duration(0), token); },
        [] { return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now()); });
    // The machine's facts are asked for here, once per run, so they describe the moment of this
    // run and not that of the listing.
    const SpeedTest::Request request{model, appVersion, parts.machine(), SpeedTestSpec::v1(), mode,
                                     std::string(SpeedTestTool::app)};
    return test.run(request, progress, stop);
  };
  return service;
}

// The model name passed to a run is ignored: the mode alone picks the sample. Each wait that
// returns false ends the run as cancelled.
SpeedTestService SpeedTestService::demo(std::function<bool(Duration, std::stop_token)> sleep) {
  SpeedTestService service;
  service.listModels = [](std::stop_token) { return SpeedTestModels::installed({std::string(SpeedTestSample::model)}); };
  service.run = [sleep](const std::string&, SpeedTestMode mode, const SpeedTest::Progress& progress,
                        std::stop_token stop) -> Expected<SpeedTestResult, SpeedTestFailure> {
    const auto wait = [&](double seconds) { return sleep(fromSeconds(seconds), stop); };
    const auto cancelled = [] { return unexpected(SpeedTestFailure(CancellationError{})); };
    progress(SpeedTestProgress::warmingUp());
    if (!wait(0.7)) return cancelled();
    const SpeedTestResult& sample = mode == SpeedTestMode::quick ? SpeedTestSample::clean() : SpeedTestSample::sustained();
    const int count = static_cast<int>(sample.runs.size());
    const std::uint64_t sustainedStart = sample.sustained ? sample.sustained->startMs : 0;
    for (int i = 0; i < count; ++i) {
      const SpeedTestRun& run = sample.runs[static_cast<std::size_t>(i)];
      if (mode == SpeedTestMode::quick) {
        if (!wait(0.7)) return cancelled();
        progress(SpeedTestProgress::measuredRun(i + 1, count, run));
      } else {
        if (!wait(0.3)) return cancelled();
        // Seconds from the start of the sustained part to the end of this run, or to its request
        // if it has no end. With a start of 20000 ms and an end of 26500 ms this gives 6.5. Both
        // are made doubles before subtracting, as unsigned numbers would wrap if the run came
        // first.
        const double end = static_cast<double>(run.doneMs.value_or(run.requestMs)) - static_cast<double>(sustainedStart);
        progress(SpeedTestProgress::sustainedRun(i + 1, end / 1000, run));
      }
    }
    // A stop that arrives after the last wait, for instance during the last progress call, still
    // counts as a cancellation.
    if (stop.stop_requested()) return cancelled();
    return sample;
  };
  return service;
}

}  // namespace vorbel
