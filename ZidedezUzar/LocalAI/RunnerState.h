#pragma once
// One local AI runner (other than through Ollama's own API) as a snapshot carries it.
#include <optional>
#include <vector>

#include "ZidedezUzar/Snapshot/OllamaModel.h"
#include "ZidedezUzar/LocalAI/RunnerKind.h"
#include "ZidedezUzar/LocalAI/RunnerMemory.h"
#include "ZidedezUzar/LocalAI/RunnerStatus.h"

namespace vorbel {

struct RunnerState {
  RunnerKind kind = RunnerKind::ollama;
  RunnerStatus status = RunnerStatus::unknown;
  std::optional<double> tokensPerSecond;
  // Neither the models nor the memory cross JSON: a state read back has none.
  std::vector<OllamaModel> models;
  std::optional<RunnerMemory> memory;

  bool operator==(const RunnerState&) const = default;
};

}  // namespace vorbel
