#pragma once
// What the AI models page does, apart from drawing: the model's inputs gathered from the board
// and the Ollama details, the order of its sections, the extra-ports field's commit, and the
// fit rule's and fit check's steps, typed values, reset and undo. Pure functions over values
// and the settings, so each can be tested without a view.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MonitorModel/AppSettings.h"
#include "MonitorModel/Settings/AIModelsPageModel.h"
#include "MonitorModel/Settings/OllamaDetailsSource.h"
#include "MonitorModel/Settings/ResetUndo.h"
#include "ZidedezUzar/Board/MachineBoard.h"

namespace vorbel {

namespace AIModelsPageActions {

// What the page reads apart from the board.
struct Context {
  bool watching = true;
  FitRule fitRule;
  std::optional<OllamaLastSeen> lastSeen;
  std::optional<OllamaDetailsReading> details;  // none: the standard port, nothing read
  std::string home;
  WallTime now;  // used only while this machine has no live sample
  std::string timeZoneId;
  std::string localeId = "en_US";
};

// This machine's live sample (none unless it is live), its GPU limit and the details, as the
// page model takes them.
AIModelsPageModel::Inputs inputs(const MachineBoard& board, const Context& context);

enum class Section {
  runners,
  loadedModels,
  connectionFirst,  // under the cards while Ollama is not watched, where the switch turns it on
  fitRule,
  fitCheck,
  speedTest,
  otherRunners,
  gpuLimit,
  review,
  menuBar,
  ollamaSettings,
  connectionLast,
};
// The sections shown, top to bottom; exactly one of the two connection places.
std::vector<Section> sections(const AIModelsPageModel& model, bool hasReview);

// Whether the installed models are asked for while the page shows: Ollama's card says running.
bool wantsInstalled(const AIModelsPageModel& model);

// The extra-ports field's commit: the ports stored, the words left out and the field's new text.
struct PortsCommit {
  std::vector<std::int64_t> ports;
  std::vector<std::string> rejected;
  std::string draft;
  bool operator==(const PortsCommit&) const = default;
};
PortsCommit commitPorts(std::string_view draft);
// Stores the ports and returns the commit.
PortsCommit commitPorts(AppSettings& settings, std::string_view draft);
// "Left out: 0, 8188. Use ports from 1 to 65535, up to 8. Vorbel never uses 8188."; none when
// nothing was left out.
std::optional<std::string> rejectionNote(const std::vector<std::string>& rejected);

// The fit rule's rows: steps go by the rule's step and stop at its ends; typed values are
// snapped and clamped, never refused.
void stepTightAbove(AppSettings& settings, std::int64_t steps);
void setTightAbove(AppSettings& settings, std::int64_t typed);
void stepKeepFree(AppSettings& settings, std::int64_t steps);
void setKeepFree(AppSettings& settings, std::int64_t typed);
// Puts the default rule back, keeping the rule before for one undo; nothing when already default.
void resetFitRule(AppSettings& settings, ResetUndo<FitRule>& undo);
void undoFitRuleReset(AppSettings& settings, ResetUndo<FitRule>& undo);

// The fit check's inputs.
struct CheckInputs {
  int sizeGB = FitCheckInput::defaultSizeGB;
  int contextK = FitCheckInput::defaultContextK;
  bool operator==(const CheckInputs&) const = default;
};
CheckInputs stepSize(CheckInputs inputs, std::int64_t steps);
CheckInputs setSize(CheckInputs inputs, std::int64_t typed);
CheckInputs stepContext(CheckInputs inputs, std::int64_t steps);
CheckInputs setContext(CheckInputs inputs, std::int64_t typed);

// The startup settings block opens when a search pick rings one of its rows.
inline constexpr std::string_view ollamaSettingPrefix = "ollamaSetting.";
bool opensStartupSettings(const std::optional<std::string>& ringed);

}  // namespace AIModelsPageActions

}  // namespace vorbel
