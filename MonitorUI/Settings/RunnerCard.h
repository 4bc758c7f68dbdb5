#pragma once
// A local runner's card on the AI models page: who it is, a pill naming its state, what it
// holds, what the user can do next (a command to copy or a page to open), a button that starts
// Ollama, its GPU memory use, the memory pressure and a warning. Plus the two small views the
// page's lists share: the state pill and the command chip.
#include <optional>
#include <string>

#include "MonitorModel/Settings/AIModelsPageModel.h"
#include "MonitorUI/MemoryTiles/Tile20LoadedModels.h"
#include "MonitorUI/Theme/StateStyle.h"
#include "Platform/ViewKit/View.h"

namespace vorbel {

// A word with its symbol in a tinted capsule; neutral without a style.
View StatePill(const std::string& word, const std::string& symbolName, const std::optional<StateStyle>& style);
// A verdict's pill, in the style of its heat level.
View verdictPill(const ModelVerdict& verdict);
// A command in monospaced type on a faint plate.
View CommandChip(const std::string& command);

struct RunnerCard {
  AIModelsPageModel::Runner runner;
  std::optional<OpenOllamaAction> openOllama;
  bool moves = false;
  // Opens a web page in the default browser.
  std::function<void(const std::string&)> openLink;

  // The pill's style: calm while running, neutral otherwise.
  static std::optional<StateStyle> pillStyle(AIModelsPageModel::RunnerState state);

  View body(BodyContext& cx) const;
};

}  // namespace vorbel
