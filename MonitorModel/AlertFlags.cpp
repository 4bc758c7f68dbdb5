#include "MonitorModel/AlertFlags.h"

#include "MonitorModel/AppModel.h"
#include "MonitorModel/AppSettings.h"

namespace vorbel {

AlertFlags AlertFlags::of(const MachineID& machine, const AppSettings& settings,
                          const AppModel& model) {
  if (model.madeUpMachines().contains(machine)) return allOff();
  return {settings.alertsHotChip(),      settings.alertsMemoryPressure(),
          settings.alertsPanelWarnings(), settings.alertRules(),
          settings.alertsSleepCutShort(), settings.alertsLocalAI(),
          settings.alertsMemoryGrowth()};
}

}  // namespace vorbel
