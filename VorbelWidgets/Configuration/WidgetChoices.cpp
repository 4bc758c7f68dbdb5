/*
 * Turns the stored machine and stat choices into editor labels and into the machine id and
 * WidgetStat the widgets work with.
 */
#include "VorbelWidgets/Configuration/WidgetChoices.h"

namespace vorbel {

std::string_view typeDisplayName(MachineChoice) { return "Machine"; }
std::string_view typeDisplayName(StatChoice) { return "Stat"; }

std::string_view displayName(MachineChoice) { return "This computer"; }

std::string_view displayName(StatChoice choice) {
  static constexpr std::array<std::string_view, 6> names{"CPU temp", "GPU temp", "CPU load", "GPU active", "Memory pressure", "Chip power"};
  return names[static_cast<std::size_t>(choice)];
}

MachineID machineID(MachineChoice) { return MachineID::thisMac(); }

WidgetStat widgetStat(StatChoice choice) {
  // The cast carries over only the position, so index 1 must be gpuTemp in both lists.
  static_assert(RawValues<StatChoice>::values == RawValues<WidgetStat>::values, "the two stat lists share their cases");
  return static_cast<WidgetStat>(choice);
}

}  // namespace vorbel
