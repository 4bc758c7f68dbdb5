#pragma once
// Readings some machines do not give at all (no GPU counters, no power meters, no temperature
// sensors), and the plain note a chart shows in their place instead of standing empty.
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineEntry.h"

#include <optional>
#include <string>

namespace vorbel {

enum class UnreportedReading { gpuUse, chipPower, cpuTemperature };

// Whether the machine's last snapshot, taken once its readings settled, lacks the reading. The
// first snapshot of a run has no rates on any machine, so it tells nothing yet.
bool isUnreported(UnreportedReading reading, const MachineEntry& entry);
bool isUnreported(UnreportedReading reading, const std::optional<MachineEntry>& entry);

// "GPU use is not reported on this computer" and its kin.
std::string unreportedText(UnreportedReading reading);

// The note, centred in a box as wide as offered and `height` high: the chart's place.
View unreportedNote(UnreportedReading reading, double height, const EnvironmentValues& environment);

}  // namespace vorbel
