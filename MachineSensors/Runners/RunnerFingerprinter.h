#pragma once
// Tells what answers on a candidate port: asks a short, fixed series of routes and decides from
// the statuses and bodies whether a llama-server, LM Studio, oMLX, mlx-vlm or Ollama server is
// there, whether it refuses us (locked), or whether it is no runner at all.
#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

#include "MachineSensors/LocalServers/OllamaHost.h"
#include "MachineSensors/Runners/RunnerGet.h"
#include "Platform/Base/RawValueEnum.h"
#include "ZidedezUzar/LocalAI/RunnerKind.h"

namespace vorbel {

struct RunnerVerdict {
  enum class Kind { runner, locked, notRunner };

  Kind kind = Kind::notRunner;
  RunnerKind runnerKind = RunnerKind::ollama;  // for `runner` and `locked`

  static RunnerVerdict runner(RunnerKind k) { return {Kind::runner, k}; }
  // The hinted runner is there but refused with 401 or 403.
  static RunnerVerdict locked(RunnerKind k) { return {Kind::locked, k}; }
  // The port answered, but nothing in the answers names a runner.
  static RunnerVerdict notRunner() { return {}; }

  bool operator==(const RunnerVerdict& other) const {
    return kind == other.kind && (kind == Kind::notRunner || runnerKind == other.runnerKind);
  }
};

// A runner found by its fingerprint.
struct DiscoveredRunner {
  std::int32_t pid = 0;
  std::int64_t port = 0;
  RunnerKind kind = RunnerKind::ollama;
  bool isLocked = false;
  OllamaHost host = OllamaHost::ipv4;
  bool operator==(const DiscoveredRunner&) const = default;
};

struct RunnerFingerprinter {
  // The path asked; each identifies one kind of server.
  enum class Route { health, omlxStatus, lmStudioModels, ollamaRoot };

  LoopbackGet get = liveLoopbackGet;
  const Clock* clock = &ContinuousClock::shared();
  // A runner busy loading a model can take a few seconds to answer; the routes of one probe
  // share a longer limit, so a port that accepts and never answers costs at most that.
  Duration requestLimit = std::chrono::seconds(5);
  Duration probeLimit = std::chrono::seconds(8);

  // The routes are asked one after another until one decides. None when no route gave any HTTP
  // answer (also for a port that is never asked); notRunner when answers named nothing.
  std::optional<RunnerVerdict> fingerprint(std::int64_t port, std::optional<RunnerKind> hint, OllamaHost host,
                                           std::stop_token stop = {}) const;

  // The hint's own route first, then the others in declaration order.
  static std::vector<Route> routes(std::optional<RunnerKind> hint);
  // What one answer on a route says; none when it decides nothing.
  static std::optional<RunnerVerdict> judge(Route route, const HttpAnswer& answer, std::optional<RunnerKind> hint);
};

template <>
struct RawValues<RunnerFingerprinter::Route> {
  static constexpr std::array<std::string_view, 4> values{"/health", "/api/status", "/api/v1/models", "/"};
};

}  // namespace vorbel
