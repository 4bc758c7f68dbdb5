#pragma once
// The configuration of the stat widget: a machine and one of the six widget stats. The app
// reads it too, to learn which stats the placed stat widgets show.
#include "VorbelWidgets/Configuration/IntentParameter.h"
#include "VorbelWidgets/Configuration/WidgetChoices.h"

namespace vorbel {

struct PickStatIntent {
  static constexpr std::string_view title = "Pick a stat";

  MachineChoice machine = MachineChoice::thisMac;
  StatChoice stat = StatChoice::cpuTemp;

  static std::vector<IntentParameter> parameters();
  // None when a stored value is not one of its list's raw values.
  static std::optional<PickStatIntent> fromConfiguration(const WidgetConfiguration& configuration);
  WidgetConfiguration configuration() const;

  bool operator==(const PickStatIntent&) const = default;
};

}  // namespace vorbel
