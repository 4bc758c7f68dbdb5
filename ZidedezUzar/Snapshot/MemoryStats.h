#pragma once
#include <cstdint>
#include <optional>

#include "ZidedezUzar/Snapshot/MemoryPressureLevel.h"

namespace vorbel {

// Memory pressure and the breakdown of physical memory, bytes.
struct MemoryStats {
  std::optional<MemoryPressureLevel> pressureLevel;
  std::optional<double> pressure;  // 0 to 1
  std::uint64_t totalBytes = 0;
  std::uint64_t usedBytes = 0;  // app + wired + compressed
  std::uint64_t appBytes = 0;
  std::uint64_t wiredBytes = 0;
  std::uint64_t compressedBytes = 0;
  std::uint64_t cachedBytes = 0;
  std::uint64_t freeBytes = 0;

  bool operator==(const MemoryStats&) const = default;
};

}  // namespace vorbel
