/*
 * Copies the alert switches out of the settings and answers which of them covers a given alert.
 * The result is a plain value, so later changes in the settings do not reach it.
 */
#include "MonitorModel/AlertFlags.h"

#include <algorithm>

#include "MonitorModel/AppModel.h"
#include "MonitorModel/AppSettings.h"

namespace vorbel {

AlertFlags AlertFlags::of(const MachineID& machine, const AppSettings& settings,
                          const AppModel& model) {
  if (model.madeUpMachines().contains(machine)) return allOff();
  return of(settings);
}

AlertFlags AlertFlags::of(const AppSettings& settings) {
  // Filled by position: the order must match the fields' declaration, and two swapped bools would
  // still compile.
  return {settings.alertsHotChip(),      settings.alertsMemoryPressure(),
          settings.alertsPanelWarnings(), settings.alertRules(),
          settings.alertsSleepCutShort(), settings.alertsLocalAI(),
          settings.alertsMemoryGrowth()};
}

bool AlertFlags::allows(const AlertKind& kind) const {
  using Family = AlertKind::Family;
  switch (kind.family()) {
    case Family::hotChip: return hotChip;
    case Family::memoryPressure: return memoryPressure;
    // The family comes from the variant's index, so std::get always finds the alternative it asks
    // for. The same holds for the cases below.
    case Family::panelWarning: return panelWarnings.contains(std::get<FloatingPanelWarning>(kind.detail));
    case Family::rule:
      return std::any_of(rules.begin(), rules.end(),
                         [&](const AlertRule& rule) { return rule.id == std::get<Uuid>(kind.detail); });
    case Family::sleepCutShort: return sleepCutShort;
    case Family::localAI: return localAI.contains(std::get<LocalAIAlert>(kind.detail));
    case Family::memoryGrowth: return memoryGrowth;
  }
  return false;
}

}  // namespace vorbel
