/*
 * Converts between the string map stored with a placed widget and the typed machine and stat
 * choices, and lists the parameters an editor can offer. Parameters, reading and writing share the
 * same two keys, so what configuration() writes is found again by fromConfiguration().
 */
#include "VorbelWidgets/Configuration/PickMachineIntent.h"
#include "VorbelWidgets/Configuration/PickStatIntent.h"

namespace vorbel {

namespace {
// These keys are stored in the placed-widgets file; a renamed key would no longer match the
// configurations already there.
const std::string machineKey = "machine", statKey = "stat";
}  // namespace

IntentParameter machineParameter() { return intentParameter(machineKey, "Machine", MachineChoice::thisMac); }

std::vector<IntentParameter> PickMachineIntent::parameters() { return {machineParameter()}; }

std::optional<PickMachineIntent> PickMachineIntent::fromConfiguration(const WidgetConfiguration& configuration) {
  const auto machine = storedChoice(configuration, machineKey, MachineChoice::thisMac);
  if (!machine) return std::nullopt;
  return PickMachineIntent{*machine};
}

WidgetConfiguration PickMachineIntent::configuration() const { return {{machineKey, std::string(rawValue(machine))}}; }

std::vector<IntentParameter> PickStatIntent::parameters() {
  return {machineParameter(), intentParameter(statKey, "Stat", StatChoice::cpuTemp)};
}

std::optional<PickStatIntent> PickStatIntent::fromConfiguration(const WidgetConfiguration& configuration) {
  const auto machine = storedChoice(configuration, machineKey, MachineChoice::thisMac);
  const auto stat = storedChoice(configuration, statKey, StatChoice::cpuTemp);
  // One unreadable choice rejects the whole intent, and the caller decides: MachineWidget::style
  // falls back to the defaults.
  if (!machine || !stat) return std::nullopt;
  return PickStatIntent{*machine, *stat};
}

WidgetConfiguration PickStatIntent::configuration() const {
  return {{machineKey, std::string(rawValue(machine))}, {statKey, std::string(rawValue(stat))}};
}

}  // namespace vorbel
