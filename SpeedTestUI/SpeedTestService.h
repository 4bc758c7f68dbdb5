#pragma once
// What the window asks of a speed test: the installed models and a run. The live service
// drives the engine against the user's own Ollama; the demo service replays a fixed sample
// without Ollama. Both may be called from any thread.
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "MachineSensors/Ollama/OllamaLocalServer.h"
#include "SpeedTestEngine/SpeedTest.h"

namespace vorbel {

struct SpeedTestModels {
  // noOllama: no server answers; notInstalled: none answers and none is installed either.
  enum class Kind { loading, noOllama, notInstalled, noModels, installed, failed };
  Kind kind = Kind::loading;
  std::vector<std::string> names;  // installed
  std::string message;             // failed

  static SpeedTestModels installed(std::vector<std::string> names) { return {Kind::installed, std::move(names), {}}; }
  static SpeedTestModels failed(std::string message) { return {Kind::failed, {}, std::move(message)}; }
  bool operator==(const SpeedTestModels&) const = default;
};

struct SpeedTestService {
  using ListModels = std::function<SpeedTestModels(std::stop_token)>;
  using Run = std::function<Expected<SpeedTestResult, SpeedTestFailure>(
      const std::string& model, SpeedTestMode mode, const SpeedTest::Progress& progress, std::stop_token stop)>;

  ListModels listModels;
  Run run;

  // What the live service finds for itself: the user's Ollama, a sampler of this machine and
  // its facts. Tests hand in a loopback peer and fakes.
  struct LiveParts {
    std::function<std::optional<OllamaLocalServer>()> locate;
    std::function<std::unique_ptr<MachineSampler>()> makeSampler;
    std::function<SpeedTestMachine()> machine;
    // Whether Ollama is installed, asked when no server answers; none counts as installed.
    std::function<bool()> isInstalled;
  };
  static SpeedTestService live(std::string appVersion);
  static SpeedTestService live(std::string appVersion, LiveParts parts);
  // `sleep` is the demo's only wait (false when stopped), so a caller can make it instant.
  static SpeedTestService demo(std::function<bool(Duration, std::stop_token)> sleep);
};

}  // namespace vorbel
