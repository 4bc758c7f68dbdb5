#pragma once
// Per-core records grouped by core type in the fixed display order, and the chip's core count
// per type: what the strip's core bars and their spoken form are built from.
// TODO: replace with coreGroups and coreTypeCounts of the chart library once it is in.
#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Snapshot/CoreStats.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vorbel::strip_detail {

// One group per type present (super, performance, efficiency, general), each sorted by core
// index; an index met twice counts once, the first.
std::vector<std::pair<CoreType, std::vector<CoreStats>>> coreGroups(const std::vector<CoreStats>& cores);

// (type, count) for each type whose count on the chip is present and above 0, in the same order.
std::vector<std::pair<CoreType, std::int64_t>> coreTypeCounts(const ChipProfile& chip);

}  // namespace vorbel::strip_detail
