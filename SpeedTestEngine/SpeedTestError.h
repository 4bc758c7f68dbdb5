#pragma once
// The ways a speed test ends early, each with the text the user reads, and the events a run
// reports while it works.
#include <optional>
#include <string>
#include <variant>

#include "MachineSensors/Ollama/OllamaRoute.h"
#include "MachineSensors/Ollama/OllamaServerError.h"
#include "Platform/Base/Cancellation.h"
#include "SpeedTestEngine/SpeedTestRun.h"

namespace vorbel {

struct SpeedTestError {
  enum class Kind {
    server,
    badReply,
    warmUpFailed,
    modelNotInstalled,
    cloudModel,
    notTextModel,
    unloadTimedOut,
    modelNotLoaded,
    modelChanged,
  };

  Kind kind = Kind::badReply;
  std::optional<OllamaServerError> server;  // for `server`
  OllamaRoute route = OllamaRoute::version;  // for `badReply`
  std::string problem;                       // for `warmUpFailed`

  static SpeedTestError of(Kind kind) { return {kind, std::nullopt, OllamaRoute::version, {}}; }
  static SpeedTestError serverFailed(OllamaServerError error) { return {Kind::server, std::move(error), OllamaRoute::version, {}}; }
  static SpeedTestError badReply(OllamaRoute route) { return {Kind::badReply, std::nullopt, route, {}}; }
  static SpeedTestError warmUpFailed(std::string problem) {
    return {Kind::warmUpFailed, std::nullopt, OllamaRoute::version, std::move(problem)};
  }

  std::string message() const;

  bool operator==(const SpeedTestError&) const = default;
};

// A run ends with its result, one of these errors, or its caller's cancellation.
using SpeedTestFailure = std::variant<SpeedTestError, CancellationError>;

struct SpeedTestProgress {
  enum class Kind { unloading, warmingUp, measuredRun, spareRun, sustainedRun };

  Kind kind = Kind::warmingUp;
  int number = 0;            // measuredRun, sustainedRun: 1-based
  int count = 0;             // measuredRun: the test's number of measured runs
  double elapsedSeconds = 0;  // sustainedRun
  std::optional<SpeedTestRun> run;

  static SpeedTestProgress unloading() { return {Kind::unloading}; }
  static SpeedTestProgress warmingUp() { return {Kind::warmingUp}; }
  static SpeedTestProgress measuredRun(int number, int count, SpeedTestRun run) {
    return {Kind::measuredRun, number, count, 0, std::move(run)};
  }
  static SpeedTestProgress spareRun(SpeedTestRun run) { return {Kind::spareRun, 0, 0, 0, std::move(run)}; }
  static SpeedTestProgress sustainedRun(int number, double elapsedSeconds, SpeedTestRun run) {
    return {Kind::sustainedRun, number, 0, elapsedSeconds, std::move(run)};
  }

  bool operator==(const SpeedTestProgress&) const = default;
};

}  // namespace vorbel
