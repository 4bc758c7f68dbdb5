#pragma once
// Watches the local AI runners other than Ollama. Until runner discovery lands it finds none.
#include <memory>
#include <optional>
#include <vector>

#include "ZidedezUzar/Snapshot/OllamaStats.h"
#include "ZidedezUzar/LocalAI/RunnerState.h"

namespace vorbel {

class ExtraPortsBox;
class OllamaSwitch;

class RunnerMonitor {
 public:
  RunnerMonitor(std::shared_ptr<OllamaSwitch> ollamaSwitch, std::shared_ptr<ExtraPortsBox> extraPorts)
      : ollamaSwitch_(std::move(ollamaSwitch)), extraPorts_(std::move(extraPorts)) {}

  // The runners for this tick, given Ollama's newest statistics.
  std::vector<RunnerState> sample(const std::optional<OllamaStats>& /*ollamaModels*/) { return {}; }

 private:
  std::shared_ptr<OllamaSwitch> ollamaSwitch_;
  std::shared_ptr<ExtraPortsBox> extraPorts_;
};

}  // namespace vorbel
