#pragma once
// The models each runner has loaded, one group per runner, as a sample carries them.
#include <string_view>
#include <vector>

#include "ZidedezUzar/Snapshot/OllamaModel.h"
#include "ZidedezUzar/LocalAI/RunnerKind.h"

namespace vorbel {

struct MetricsSnapshot;

struct LoadedModelGroup {
  RunnerKind kind = RunnerKind::ollama;
  std::vector<OllamaModel> models;

  // The runner's shown name: "Ollama", "llama-server", "LM Studio", "oMLX" or "mlx-vlm".
  std::string_view name() const;

  // Every model of every group, in order, nothing dropped or merged.
  static std::vector<OllamaModel> allModels(const std::vector<LoadedModelGroup>& groups);

  bool operator==(const LoadedModelGroup&) const = default;
};

// Ollama's models first (from the Ollama part only), then one group per other runner with models,
// in the sample's order; runners are not merged by kind.
std::vector<LoadedModelGroup> loadedModelGroups(const MetricsSnapshot& snapshot);

// A copy whose model names are "model-1", "model-2"... across Ollama and the other runners, for
// pictures. Runner states of kind ollama keep their names.
MetricsSnapshot withNeutralModelNames(const MetricsSnapshot& snapshot);

}  // namespace vorbel
