/*
 * Splits a snapshot's loaded models into one group per runner, and makes copies of a snapshot with
 * neutral model names. Both walk Ollama's part first and then the other runners in order, so
 * flattening the groups of a renamed copy yields model-1, model-2 and so on without gaps.
 */
#include "ZidedezUzar/LocalAI/LoadedModelGroup.h"

#include <string>

#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {

std::string_view LoadedModelGroup::name() const {
  return shownName(kind);
}

std::vector<OllamaModel> LoadedModelGroup::allModels(const std::vector<LoadedModelGroup>& groups) {
  std::vector<OllamaModel> models;
  for (const LoadedModelGroup& group : groups) models.insert(models.end(), group.models.begin(), group.models.end());
  return models;
}

std::vector<LoadedModelGroup> loadedModelGroups(const MetricsSnapshot& snapshot) {
  std::vector<LoadedModelGroup> groups;
  if (snapshot.ollama && !snapshot.ollama->models.empty()) {
    groups.push_back({RunnerKind::ollama, snapshot.ollama->models});
  }
  if (snapshot.runners) {
    for (const RunnerState& runner : *snapshot.runners) {
      // Without the kind test, a runner state of kind ollama would add a second Ollama group.
      if (runner.kind != RunnerKind::ollama && !runner.models.empty()) groups.push_back({runner.kind, runner.models});
    }
  }
  return groups;
}

MetricsSnapshot withNeutralModelNames(const MetricsSnapshot& snapshot) {
  MetricsSnapshot copy = snapshot;
  // Shared by every rename call, so numbering runs on: two Ollama models take 1 and 2, and the
  // next runner's first model takes 3.
  int counter = 1;
  const auto rename = [&](std::vector<OllamaModel>& models) {
    for (OllamaModel& model : models) model.name = "model-" + std::to_string(counter++);
  };
  if (copy.ollama) rename(copy.ollama->models);
  if (copy.runners) {
    for (RunnerState& runner : *copy.runners) {
      if (runner.kind != RunnerKind::ollama) rename(runner.models);
    }
  }
  return copy;
}

}  // namespace vorbel
