#pragma once
// Which models a runner other than Ollama has loaded, asked over its own HTTP API and turned
// into the model record Ollama's models use. Each kind speaks its own JSON dialect; the readers
// keep no state.
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "MachineSensors/LocalServers/LoopbackFetch.h"
#include "MachineSensors/LocalServers/OllamaHost.h"
#include "MachineSensors/Runners/RunnerGet.h"
#include "ZidedezUzar/LocalAI/RunnerKind.h"
#include "ZidedezUzar/Snapshot/OllamaModel.h"

namespace vorbel {

struct RunnerModelTarget {
  RunnerKind kind = RunnerKind::llamaServer;
  std::int64_t port = 0;
  OllamaHost host = OllamaHost::ipv4;
  bool operator==(const RunnerModelTarget&) const = default;
  auto operator<=>(const RunnerModelTarget&) const = default;
};

// A runner's answer: the models it has loaded (possibly none), or that it refused with 401/403.
struct RunnerModelsReply {
  bool locked = false;
  std::vector<OllamaModel> models;

  static RunnerModelsReply of(std::vector<OllamaModel> models) { return {false, std::move(models)}; }
  static RunnerModelsReply refused() { return {true, {}}; }
  bool operator==(const RunnerModelsReply&) const = default;
};

// A GET of a path on one runner; the answer or nothing.
using RunnerPathGet = std::function<std::optional<HttpAnswer>(std::string_view path)>;

// The reply of one target; none without a usable answer. A target of kind ollama is never asked.
std::optional<RunnerModelsReply> readRunnerModels(const RunnerModelTarget& target, const RunnerPathGet& get);
// The same over live loopback requests (for a port that may not be asked, no request at all).
std::optional<RunnerModelsReply> readRunnerModels(const RunnerModelTarget& target, std::stop_token stop);

// A name as a runner gives it, cleaned: control and format characters removed, at most 200
// characters; with `trimsFilePath`, only the file's name without a ".gguf" ending. None when
// nothing is left.
std::optional<std::string> cleanModelName(const std::optional<std::string>& name, bool trimsFilePath);

namespace LlamaServerModels {
// "/props" first (a sleeping server has nothing loaded), then "/v1/models".
std::optional<RunnerModelsReply> read(const RunnerPathGet& get);
std::optional<std::vector<OllamaModel>> models(std::string_view body, std::optional<std::int64_t> contextLength);
}  // namespace LlamaServerModels

namespace LMStudioModels {
std::optional<std::vector<OllamaModel>> models(std::string_view body);
}  // namespace LMStudioModels

namespace OMLXModels {
// "/api/status" first (with nothing loaded the list is not asked), then "/v1/models/status".
std::optional<RunnerModelsReply> read(const RunnerPathGet& get);
std::optional<std::vector<OllamaModel>> models(std::string_view body);
}  // namespace OMLXModels

namespace MLXVLMModels {
std::optional<std::vector<OllamaModel>> models(std::string_view body);
}  // namespace MLXVLMModels

}  // namespace vorbel
