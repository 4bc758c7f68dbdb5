#pragma once
// The two lists a placed widget's configuration picks from: the machine (one choice, this
// machine) and the stat of a stat widget. Their raw values identify the stored choices, so
// they never change; the stat list keeps the cases and order of WidgetStat.
#include "Platform/Base/RawValueEnum.h"
#include "ZidedezUzar/Board/MachineID.h"
#include "ZidedezUzar/WidgetFeed/WidgetStat.h"

#include <string_view>

namespace vorbel {

enum class MachineChoice { thisMac };

template <>
struct RawValues<MachineChoice> {
  // The stored name of this machine from before it was called "this-mac".
  static constexpr std::array<std::string_view, 1> values{"brambel"};
};

enum class StatChoice { cpuTemp, gpuTemp, cpuLoad, gpuLoad, memoryPressure, power };

template <>
struct RawValues<StatChoice> {
  static constexpr std::array<std::string_view, 6> values{"cpuTemp", "gpuTemp", "cpuLoad", "gpuLoad", "memoryPressure", "power"};
};

// What the configuration editor shows for each list and each case.
std::string_view typeDisplayName(MachineChoice);
std::string_view typeDisplayName(StatChoice);
std::string_view displayName(MachineChoice choice);
std::string_view displayName(StatChoice choice);

// Every machine choice stands for this machine.
MachineID machineID(MachineChoice choice);
WidgetStat widgetStat(StatChoice choice);

}  // namespace vorbel
