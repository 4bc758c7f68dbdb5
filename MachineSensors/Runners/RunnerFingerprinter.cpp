/*
 * Identifies a server by asking routes in turn and matching each reply against marks particular to
 * one kind, such as a JSON key or the start of a page. The hint decides which route goes first,
 * who a refusal is credited to, and how an empty model list is read. A reply that decides nothing
 * lets the next route be tried, and the whole series shares one time budget.
 */
#include "MachineSensors/Runners/RunnerFingerprinter.h"

#include <algorithm>

#include "MachineSensors/LocalServers/LenientJson.h"

namespace vorbel {

namespace {

using Route = RunnerFingerprinter::Route;
using nlohmann::json;

// Two kinds share the health route; judgeHealth tells them apart by the body.
Route ownRoute(RunnerKind kind) {
  switch (kind) {
    case RunnerKind::ollama: return Route::ollamaRoot;
    case RunnerKind::lmStudio: return Route::lmStudioModels;
    case RunnerKind::omlx: return Route::omlxStatus;
    case RunnerKind::llamaServer:
    case RunnerKind::mlxVlm: return Route::health;
  }
  return Route::health;
}

// A llama-server still loading its model answers 503 {"error": {"message": "Loading model"}}.
bool isLoadingModel(const json& body) {
  if (!body.is_object()) return false;
  const json* error = LenientJson::member(body, "error");
  if (!error) return false;
  if (!error->is_object()) return false;
  const json* message = LenientJson::member(*error, "message");
  return message && message->is_string() && message->get<std::string>() == "Loading model";
}

// A body that is not JSON decides nothing, whatever its status.
std::optional<RunnerVerdict> judgeHealth(const HttpAnswer& answer) {
  const auto body = LenientJson::parse(answer.body);
  if (!body) return std::nullopt;
  if (answer.status == 200) {
    // Tested before the status text, so a body with both "loaded_models" and "status": "ok" counts
    // as mlx-vlm.
    if (LenientJson::hasKey(*body, "loaded_models")) return RunnerVerdict::runner(RunnerKind::mlxVlm);
    if (LenientJson::string(*body, "status") == "ok") return RunnerVerdict::runner(RunnerKind::llamaServer);
  } else if (answer.status == 503 && isLoadingModel(*body)) {
    return RunnerVerdict::runner(RunnerKind::llamaServer);
  }
  return std::nullopt;
}

std::optional<RunnerVerdict> judgeModels(const HttpAnswer& answer, std::optional<RunnerKind> hint) {
  if (answer.status != 200) return std::nullopt;
  const auto body = LenientJson::parse(answer.body);
  const json* models = body ? LenientJson::member(*body, "models") : nullptr;
  if (!models || !models->is_array()) return std::nullopt;
  for (const json& entry : *models) {
    if (LenientJson::hasKey(entry, "loaded_instances")) return RunnerVerdict::runner(RunnerKind::lmStudio);
  }
  // An empty list has no entry to carry the telling key, so it is accepted only when the hint
  // already points to LM Studio.
  if (models->empty() && hint == RunnerKind::lmStudio) return RunnerVerdict::runner(RunnerKind::lmStudio);
  return std::nullopt;
}

}  // namespace

std::vector<Route> RunnerFingerprinter::routes(std::optional<RunnerKind> hint) {
  std::vector<Route> ordered;
  if (hint) ordered.push_back(ownRoute(*hint));
  for (const Route route : {Route::health, Route::omlxStatus, Route::lmStudioModels, Route::ollamaRoot}) {
    // Skips the route already placed first, so none is asked twice. An Ollama hint gives the root,
    // health, oMLX status, then LM Studio models.
    if (!hint || route != ownRoute(*hint)) ordered.push_back(route);
  }
  return ordered;
}

std::optional<RunnerVerdict> RunnerFingerprinter::judge(Route route, const HttpAnswer& answer,
                                                        std::optional<RunnerKind> hint) {
  // A refusal has no body to judge by, so it counts only on the hinted kind's own route. Without a
  // hint, or on another route, it decides nothing, though fingerprint still notes that the port
  // answered.
  if (answer.status == 401 || answer.status == 403) {
    if (hint && route == ownRoute(*hint)) return RunnerVerdict::locked(*hint);
    return std::nullopt;
  }
  switch (route) {
    case Route::health: return judgeHealth(answer);
    case Route::omlxStatus: {
      // With a status other than 200 the body is not even parsed.
      const auto body = answer.status == 200 ? LenientJson::parse(answer.body) : std::nullopt;
      if (body && LenientJson::hasKey(*body, "active_requests")) return RunnerVerdict::runner(RunnerKind::omlx);
      return std::nullopt;
    }
    case Route::lmStudioModels: return judgeModels(answer, hint);
    case Route::ollamaRoot:
      // Only the start of the page is looked at.
      if (answer.status == 200 && std::string_view(answer.body).substr(0, 64).starts_with("Ollama is running")) {
        return RunnerVerdict::runner(RunnerKind::ollama);
      }
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<RunnerVerdict> RunnerFingerprinter::fingerprint(std::int64_t port, std::optional<RunnerKind> hint,
                                                              OllamaHost host, std::stop_token stop) const {
  bool answered = false;
  const Instant end = clock->now() + probeLimit;
  for (const Route route : routes(hint)) {
    // A probe cut short decides nothing: the port is asked again next pass.
    const Duration left = end - clock->now();
    // This gives none even if an earlier route answered, because notRunner would make the poller
    // leave the port alone for its retry time.
    if (stop.stop_requested() || left <= Duration::zero()) return std::nullopt;
    // With the default limits, a first route that uses its full 5 seconds leaves 3 for the next,
    // and if that one uses them up the remaining routes are not asked.
    const auto answer = timedGet(get, loopbackURL(host, port, rawValue(route)), std::min(requestLimit, left), *clock, stop);
    // No reply is not evidence against a runner, so only real HTTP answers can lead to notRunner.
    if (!answer) continue;
    answered = true;
    if (auto verdict = judge(route, *answer, hint)) return verdict;
  }
  if (answered) return RunnerVerdict::notRunner();
  return std::nullopt;
}

}  // namespace vorbel
