/*
 * Carries values between the board, the settings and one settings page. inputs gathers what the
 * page model needs, and the finished model then decides the sections and whether installed models
 * are wanted. Edits to the fit rule start from the stored value or a typed one, let FitRule step
 * or snap it, and write it back through AppSettings. The fit check's inputs are passed and
 * returned by value, so the caller has to keep the result.
 */
#include "MonitorModel/Settings/AIModelsPageActions.h"

#include <algorithm>

#include "ZidedezUzar/LocalAI/ExtraRunnerPorts.h"
#include "ZidedezUzar/LocalAI/LoadedModelGroup.h"

namespace vorbel::AIModelsPageActions {

namespace {

// A typed number brought into int range without changing what clamping to a rule's range gives.
int narrowed(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, -1'000'000, 1'000'000)); }

// Shared by reset and undo, so a field added to FitRule must be written here for both to restore
// it.
void writeRule(AppSettings& settings, const FitRule& rule) {
  settings.setFitTightAbovePercent(rule.tightAbovePercent);
  settings.setFitKeepFreeGB(rule.keepFreeGB);
}

}  // namespace

AIModelsPageModel::Inputs inputs(const MachineBoard& board, const Context& context) {
  AIModelsPageModel::Inputs in;
  const MachineEntry* entry = board.entry(MachineID::thisMac());
  // Without an entry the handle stays empty, and the fields filled from the sample keep their
  // defaults.
  const SnapshotHandle snapshot = entry ? entry->liveSnapshot() : SnapshotHandle();
  // Outside the snapshot test, so the GPU limit is known even without a live sample.
  if (entry) in.gpuWorkingSetBytes = entry->info.chip.gpuWorkingSetBytes;
  in.now = context.now;
  if (snapshot) {
    in.ollama = snapshot->ollama;
    for (const LoadedModelGroup& group : loadedModelGroups(*snapshot)) {
      // Ollama's groups are left out because its whole state is already passed in in.ollama.
      if (group.kind != RunnerKind::ollama) in.others.push_back(group);
    }
    in.absence = snapshot->ollamaAbsence;
    in.memory = snapshot->memory;
    // Replaces the context's time, so that ages are counted to the moment of the sample and not to
    // the drawing of the page.
    in.now = snapshot->timestamp;
    if (snapshot->runners) {
      const auto ollama = std::find_if(snapshot->runners->begin(), snapshot->runners->end(),
                                       [](const RunnerState& runner) { return runner.kind == RunnerKind::ollama; });
      if (ollama != snapshot->runners->end()) in.ollamaMemory = ollama->memory;
    }
  }
  in.lastSeen = context.lastSeen;
  in.watching = context.watching;
  if (context.details) {
    in.version = context.details->version;
    in.installed = context.details->installed;
    in.ollamaSettings = context.details->settings;
    in.installedCaches = context.details->installedCaches;
    in.port = context.details->port;
    in.portNote = context.details->portNote;
  }
  in.fitRule = context.fitRule;
  in.home = context.home;
  in.timeZoneId = context.timeZoneId;
  in.localeId = context.localeId;
  return in;
}

std::vector<Section> sections(const AIModelsPageModel& model, bool hasReview) {
  // Takes the first runner to be Ollama's card. With no runners this is false, and the connection
  // section goes to the end.
  const bool off = !model.runners.empty() && model.runners.front().state == AIModelsPageModel::RunnerState::off;
  std::vector<Section> shown{Section::runners};
  if (model.showsModels) shown.push_back(Section::loadedModels);
  if (off) shown.push_back(Section::connectionFirst);
  // With Ollama off and nothing optional to show, the order is runners, connectionFirst, fitRule,
  // fitCheck, speedTest, otherRunners, menuBar.
  shown.insert(shown.end(), {Section::fitRule, Section::fitCheck, Section::speedTest, Section::otherRunners});
  if (model.gpuLimit) shown.push_back(Section::gpuLimit);
  if (hasReview) shown.push_back(Section::review);
  shown.push_back(Section::menuBar);
  if (!model.ollamaSettings.empty()) shown.push_back(Section::ollamaSettings);
  if (!off) shown.push_back(Section::connectionLast);
  return shown;
}

// Not the opposite of off in sections: a card in any state but running, or no card, gives false.
bool wantsInstalled(const AIModelsPageModel& model) {
  return !model.runners.empty() && model.runners.front().state == AIModelsPageModel::RunnerState::running;
}

PortsCommit commitPorts(std::string_view draft) {
  ExtraRunnerPorts::Parsed parsed = ExtraRunnerPorts::parse(draft);
  // Written from the accepted ports, so rejected words vanish from the field. Must precede the
  // return, which moves the ports away.
  std::string text = ExtraRunnerPorts::text(parsed.ports);
  return {std::move(parsed.ports), std::move(parsed.rejected), std::move(text)};
}

// Replaces the stored ports even when words were rejected; the caller can pass those to
// rejectionNote.
PortsCommit commitPorts(AppSettings& settings, std::string_view draft) {
  PortsCommit commit = commitPorts(draft);
  settings.setExtraRunnerPorts(commit.ports);
  return commit;
}

std::optional<std::string> rejectionNote(const std::vector<std::string>& rejected) {
  if (rejected.empty()) return std::nullopt;
  std::string words = "Left out: ";
  for (std::size_t i = 0; i < rejected.size(); ++i) words += (i ? ", " : "") + rejected[i];
  return words + ". Use ports from 1 to 65535, up to " + std::to_string(ExtraRunnerPorts::maxCount) +
         ". Vorbel never uses " + std::to_string(ExtraRunnerPorts::refusedPort) + ".";
}

void stepTightAbove(AppSettings& settings, std::int64_t steps) {
  settings.setFitTightAbovePercent(FitRule::steppedTightAbove(settings.fitRule().tightAbovePercent, steps));
}

void setTightAbove(AppSettings& settings, std::int64_t typed) {
  // A typed 5000000000 becomes 1000000 before the cast to int, which could not hold it, and is
  // then snapped.
  settings.setFitTightAbovePercent(FitRule::snappedTightAbove(narrowed(typed)));
}

void stepKeepFree(AppSettings& settings, std::int64_t steps) {
  settings.setFitKeepFreeGB(FitRule::steppedKeepFree(settings.fitRule().keepFreeGB, steps));
}

void setKeepFree(AppSettings& settings, std::int64_t typed) {
  settings.setFitKeepFreeGB(FitRule::snappedKeepFree(narrowed(typed)));
}

void resetFitRule(AppSettings& settings, ResetUndo<FitRule>& undo) {
  const FitRule before = settings.fitRule();
  // Returning here leaves the undo untouched: after a second reset in a row, the user's own rule
  // can still be brought back.
  if (before == FitRule::defaultRule()) return;
  writeRule(settings, FitRule::defaultRule());
  undo.didReset(before, FitRule::defaultRule());
}

void undoFitRuleReset(AppSettings& settings, ResetUndo<FitRule>& undo) {
  // With nothing to undo, the settings stay as they are.
  if (const auto before = undo.undo()) writeRule(settings, *before);
}

CheckInputs stepSize(CheckInputs inputs, std::int64_t steps) {
  inputs.sizeGB = FitCheckInput::steppedSizeGB(inputs.sizeGB, steps);
  return inputs;
}

CheckInputs setSize(CheckInputs inputs, std::int64_t typed) {
  // Handed over without narrowed, unlike the fit rule's typed values.
  inputs.sizeGB = FitCheckInput::snappedSizeGB(typed);
  return inputs;
}

CheckInputs stepContext(CheckInputs inputs, std::int64_t steps) {
  inputs.contextK = FitCheckInput::steppedContextK(inputs.contextK, steps);
  return inputs;
}

CheckInputs setContext(CheckInputs inputs, std::int64_t typed) {
  inputs.contextK = FitCheckInput::snappedContextK(typed);
  return inputs;
}

bool opensStartupSettings(const std::optional<std::string>& ringed) {
  return ringed && ringed->starts_with(ollamaSettingPrefix);
}

}  // namespace vorbel::AIModelsPageActions
