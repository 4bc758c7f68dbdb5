#pragma once
// How hot a machine is as a whole, and why.
#include <optional>

#include "ZidedezUzar/Board/HeatLevel.h"
#include "ZidedezUzar/Board/StatusCause.h"

namespace vorbel {

struct ChipProfile;
struct MetricsSnapshot;

struct MachineHeatReading {
  HeatLevel level = HeatLevel::calm;
  StatusCause cause = StatusCause::temperature;

  bool operator==(const MachineHeatReading&) const = default;
};

// The snapshot's die temperatures, memory pressure level and thermal pressure judged against
// the chip (ChipProfile::machineHeatReading).
std::optional<MachineHeatReading> machineHeatReading(const MetricsSnapshot& snapshot,
                                                     const ChipProfile& chip);
std::optional<HeatLevel> machineHeat(const MetricsSnapshot& snapshot, const ChipProfile& chip);

}  // namespace vorbel
