#pragma once
// The configuration of the widgets that show one machine (cores, power, memory, heat).
#include "VorbelWidgets/Configuration/IntentParameter.h"
#include "VorbelWidgets/Configuration/WidgetChoices.h"

namespace vorbel {

struct PickMachineIntent {
  static constexpr std::string_view title = "Pick a machine";

  MachineChoice machine = MachineChoice::thisMac;

  static std::vector<IntentParameter> parameters();
  // None when a stored value is not one of its list's raw values.
  static std::optional<PickMachineIntent> fromConfiguration(const WidgetConfiguration& configuration);
  WidgetConfiguration configuration() const;

  bool operator==(const PickMachineIntent&) const = default;
};

// The machine parameter both intents share.
IntentParameter machineParameter();

}  // namespace vorbel
