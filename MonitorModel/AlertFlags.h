#pragma once
// The alert switches in force for one machine at one board check.
#include <set>
#include <vector>

#include "MonitorModel/AlertKind.h"
#include "ZidedezUzar/Board/AlertRule.h"
#include "ZidedezUzar/Board/MachineID.h"
#include "ZidedezUzar/Layouts/FloatingPanelWarning.h"
#include "ZidedezUzar/LocalAI/LocalAIAlert.h"

namespace vorbel {

class AppModel;
class AppSettings;

struct AlertFlags {
  bool hotChip = false;
  bool memoryPressure = false;
  std::set<FloatingPanelWarning> panelWarnings;
  std::vector<AlertRule> rules;
  bool sleepCutShort = false;
  std::set<LocalAIAlert> localAI;
  bool memoryGrowth = false;

  // Every switch off (the value a default-made flags has).
  static AlertFlags allOff() { return {}; }
  // The settings' switches as they stand now; all off for a made-up machine.
  static AlertFlags of(const MachineID& machine, const AppSettings& settings, const AppModel& model);
  // The settings' switches as they stand now, as for any machine not made up.
  static AlertFlags of(const AppSettings& settings);

  // Whether the switch of alerts of `kind` is on.
  bool allows(const AlertKind& kind) const;

  bool operator==(const AlertFlags&) const = default;
};

}  // namespace vorbel
