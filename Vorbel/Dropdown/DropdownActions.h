#pragma once
// The callbacks through which the dropdown's content reaches its controller. All run on the
// main thread.
#include <functional>
#include <optional>
#include <string>

#include "MonitorUI/MemoryTiles/Tile20LoadedModels.h"
#include "ZidedezUzar/Board/MachineID.h"

namespace vorbel {

struct DropdownActions {
  std::function<void(const MachineID&)> toggleExpanded;  // a card's More/Less
  std::function<void(const MachineID&)> showDetail;      // a card's name, "Details…"
  std::function<void()> showFloatingPanel;
  std::function<void()> showSettings;
  std::function<void()> showUpdate;
  std::function<void()> quit;
  std::function<void()> showAIModelsSettings;
  std::function<void()> showSpeedTest;
  std::function<void()> contentResized;  // a card's height changed
  std::function<void(const std::string& layoutID)> showFloatingPanelLayout;
  std::function<void()> sendFeedback;
  // Starts Ollama and reports back; the dropdown stays open to show "Starting…". None: no
  // "Open Ollama…" in the loaded-models tile.
  std::optional<OpenOllamaAction> openOllama;

  // Actions compare by presence only.
  bool operator==(const DropdownActions&) const { return true; }
};

// Where the dropdown's commands lead once the dropdown is out of the way: the application fills
// them from its window router and services. An absent route does nothing.
struct DropdownRoutes {
  std::function<void()> opened;  // the dropdown was shown
  std::function<void(const MachineID&)> showDetail;
  std::function<void()> toggleFloatingPanel;
  std::function<void()> showSettings;
  std::function<void()> showUpdate;
  std::function<void()> quit;
  std::function<void()> showAIModelsSettings;
  std::function<void()> showSpeedTest;
  std::function<void(const std::string& layoutID)> openFloatingPanelLayout;
  std::function<void()> sendFeedback;
  std::optional<OpenOllamaAction> openOllama;
};

}  // namespace vorbel
