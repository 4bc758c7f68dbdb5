#pragma once
// The AI models page of the settings window: the local runners' cards, their loaded and
// installed models, the rule that calls a loaded model Tight with a worked example, the
// what-if check for a further model, the speed test, extra runner ports, the GPU memory limit,
// the recorded-request review, a way to the menu-bar page, Ollama's startup settings and the
// switch that watches Ollama. It rebuilds its model from the settings, the board and the Ollama
// details on every draw and writes each change straight to the settings.
#include <functional>
#include <optional>
#include <string>

#include "MonitorModel/AppSettings.h"
#include "MonitorModel/Review/RunReview.h"
#include "MonitorModel/Settings/OllamaDetailsSource.h"
#include "MonitorModel/Settings/OllamaLastSeen.h"
#include "MonitorUI/MemoryTiles/Tile20LoadedModels.h"
#include "Platform/Base/WallTime.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineBoard.h"

namespace vorbel {

struct AIModelsPage {
  // How often the installed models are asked for while Ollama runs and the page shows.
  static constexpr Duration installedEvery = std::chrono::seconds(60);

  AppSettings* settings = nullptr;
  std::function<MachineBoard()> board;
  std::function<std::optional<OllamaLastSeen>()> lastSeen;
  OllamaDetailsSource* details = nullptr;  // none: the standard port, nothing read
  std::optional<OpenOllamaAction> openOllama;
  std::function<void()> refreshGPULimit;
  bool forPicture = false;
  RunReview* review = nullptr;
  std::function<void()> openSpeedTest;
  std::function<void(const std::string&)> openLink;
  std::function<WallTime()> now;  // the time while this machine has no live sample
  std::string home;
  std::string timeZoneId;

  View body(BodyContext& cx) const;
};

}  // namespace vorbel
