#pragma once
// The numbers the history stores for level readings, and the levels read back from them.
// (The thermal pressure's own conversions live beside it.)
#include <optional>

#include "ZidedezUzar/Snapshot/MemoryPressureLevel.h"
#include "ZidedezUzar/Snapshot/ThermalState.h"

namespace vorbel {

// nominal 0, fair 1, serious 2, critical 3
constexpr double historyLevel(ThermalState state) { return static_cast<int>(state); }
// normal 0, warn 1, critical 2
constexpr double historyLevel(MemoryPressureLevel level) { return static_cast<int>(level); }

// The level of a stored number rounded half away from zero; none for a non-finite number or
// one that no level has.
std::optional<ThermalState> thermalStateFromHistoryLevel(double level);
std::optional<MemoryPressureLevel> memoryPressureLevelFromHistoryLevel(double level);

}  // namespace vorbel
