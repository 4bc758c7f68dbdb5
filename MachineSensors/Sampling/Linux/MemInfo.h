#pragma once
// Memory, memory pressure and swap from /proc/meminfo and /proc/pressure/memory.
#include <cstdint>
#include <optional>
#include <string_view>

#include "ZidedezUzar/Snapshot/MemoryPressureLevel.h"
#include "ZidedezUzar/Snapshot/MemoryStats.h"
#include "ZidedezUzar/Snapshot/SwapStats.h"

namespace vorbel {

// The /proc/meminfo values the readers use, in bytes; a line the kernel does not give is none.
struct MemInfo {
  std::optional<std::uint64_t> memTotal, memFree, memAvailable, buffers, cached, shmem,
      anonPages, sReclaimable, sUnreclaim, kernelStack, pageTables, zswap, swapTotal, swapFree;

  bool operator==(const MemInfo&) const = default;
};

// One pass over the text.
MemInfo parseMemInfo(std::string_view text);

// The memory part: none without MemTotal, MemFree and AnonPages. Anonymous and shared memory
// count as app memory; unreclaimable slab, kernel stacks and page tables as wired; the zswap
// pool as compressed; page cache (without shared memory), buffers and reclaimable slab as
// cached. Pressure is the share of memory not available; the level comes from `pressure`.
std::optional<MemoryStats> memoryStats(const MemInfo& info,
                                       std::optional<MemoryPressureLevel> level);

// Swap in use and allocated; none without SwapTotal and SwapFree.
std::optional<SwapStats> swapStats(const MemInfo& info);

// The level from the kernel's pressure stall information: critical when every task was stalled
// on memory for 10 % of the last ten seconds, warn when some task was, else normal.
std::optional<MemoryPressureLevel> parseMemoryPressureLevel(std::string_view text);

}  // namespace vorbel
