#pragma once
#include <cstdint>

namespace vorbel {

// Swap space in use and allocated, bytes.
struct SwapStats {
  std::uint64_t usedBytes = 0;
  std::uint64_t totalBytes = 0;

  bool operator==(const SwapStats&) const = default;
};

}  // namespace vorbel
