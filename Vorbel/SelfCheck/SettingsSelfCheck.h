#pragma once
// "-settingsSelfCheck": the running application checks its own settings window. It opens the
// window as the Settings… command does, measures its size, title and look, visits every page,
// drives it with synthetic Tab, Space, Escape and Ctrl+W through the window's own key handling,
// reads where keyboard focus lands and compares the idle CPU use before the window was first
// opened with the use after it was closed. It prints what it finds and one PASS or FAIL line per
// check and ends the process (without the quit sequence) with 1 when a check failed, else 0.
// It changes no setting and writes no file. Main thread only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MonitorModel/LoginItemStatus.h"
#include "Vorbel/SelfCheck/CheckTask.h"

namespace vorbel {

class SettingsWindowController;
class WindowRouter;

namespace SettingsSelfCheck {

inline constexpr std::string_view argument = "-settingsSelfCheck";
inline constexpr double readingSeconds = 10;
inline constexpr double settleSeconds = 10;
// Points of one core the idle use may rise by once the window is closed.
inline constexpr double idleRiseCeiling = 0.5;

// A focus stop a page must offer: found when a focused control's id matches.
struct StopRule {
  enum class Match { equals, beginsWith, endsWith };
  std::string label;
  Match match;
  std::string text;
  bool matches(std::string_view id) const;
};

const std::vector<StopRule>& menuBarStopRules();
const std::vector<StopRule>& floatingPanelStopRules();
// The ids Tab must reach on the AI models page, in this order.
const std::vector<std::string>& aiModelsExpectedStops();

// The labels of the rules some reached id matches, in the rules' order, each once.
std::vector<std::string> labelsFound(const std::vector<StopRule>& rules, const std::vector<std::string>& reached);
// The expected ids in the order they were first reached; other ids are ignored.
std::vector<std::string> expectedReached(const std::vector<std::string>& expected,
                                         const std::vector<std::string>& reached);
// How many different records Tab left ("none" counts as one).
std::size_t distinctRecords(const std::vector<std::string>& records);
// The number the desktop's autostart reports for the program's own entry: 0 not registered,
// 1 enabled, 2 waiting for approval, 3 not found.
int systemLoginStatus(LoginItemStatus status);
bool idleStaysDown(double before, double after);

// What the run drives: the application's own objects, which outlive the run.
struct Parts {
  SettingsWindowController& controller;
  WindowRouter* router;  // none: the window is never opened
};

// Starts the run; it ends the process.
void start(Parts parts, CheckTimer& timer, double readingSeconds);

}  // namespace SettingsSelfCheck
}  // namespace vorbel
