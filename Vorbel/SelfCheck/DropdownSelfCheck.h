#pragma once
// "-dropdownSelfCheck": the running application checks its own dropdown, floating panel and
// detail window and what it costs while idle. It waits for start-up to settle, drives the real
// windows, prints what it sees and one PASS or FAIL line per check on standard output, and ends
// the process (without the quit sequence) with 1 when a check failed, else 0. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "MachineSensors/Sampling/IOReportDemand.h"
#include "Platform/Base/MainExecutor.h"
#include "Platform/Desktop/Windows/Screens.h"
#include "Vorbel/SelfCheck/CheckTask.h"
#include "Vorbel/Startup/LaunchArguments.h"

namespace vorbel {

class AppModel;
class DropdownController;
class DropdownModel;
class DropdownWindow;
class WindowRouter;

namespace DropdownSelfCheck {

inline constexpr std::string_view argument = "-dropdownSelfCheck";
inline constexpr double readingSeconds = 60;
inline constexpr double settleSeconds = 15;

// What the run drives: the application's own objects, which outlive the process's run.
struct Parts {
  DropdownController& dropdown;
  DropdownModel& cards;
  const DropdownWindow& window;
  WindowRouter& router;
  AppModel& model;
  std::shared_ptr<IOReportDemand> ioReport;  // may be absent
  const Screens& screens;
  MainExecutor& main;
  LaunchArguments arguments;
  std::string measurementLocaleId;  // for the scratch settings' temperature unit
};

// The invisible window that takes a status item's place at the top right of the main screen,
// one menu bar high (at least 24 pt), in the y-up space. No screen: a 1512 x 982 one.
Rect menuBarAnchorFrame(const std::optional<ScreenInfo>& mainScreen);

// The shadow as the check sees it.
struct ShadowState {
  bool visible = false;
  bool passesInput = false;
  Rect frame;
};

// Visible, letting clicks through, reaching beyond the panel left, right and below, its top
// within 0.5 pt of the panel's.
bool shadowCovers(const ShadowState& shadow, const Rect& panelFrame);

// Starts the run; it ends the process.
void start(Parts parts, CheckTimer& timer, double readingSeconds);

}  // namespace DropdownSelfCheck
}  // namespace vorbel
