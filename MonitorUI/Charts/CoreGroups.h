#pragma once
// Per-core readings grouped by core type, in the fixed display order super, performance,
// efficiency, general.
#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Snapshot/CPUStats.h"
#include "ZidedezUzar/Snapshot/CoreStats.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vorbel {

// The readings of each type present, sorted by core index; a repeated index keeps its first reading.
std::vector<std::pair<CoreType, std::vector<CoreStats>>> coreGroups(const std::vector<CoreStats>& readings);
// The same groups, of the cores' indices alone.
std::vector<std::pair<CoreType, std::vector<std::int64_t>>> coreIndexGroups(const std::vector<CoreStats>& readings);

// The chip's core count of each type, for the types whose count is known and above 0, at most
// CPUStats::maxCores.
std::vector<std::pair<CoreType, std::int64_t>> coreTypeCounts(const ChipProfile& chip);

}  // namespace vorbel
