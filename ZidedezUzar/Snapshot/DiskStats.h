#pragma once
#include <cstdint>
#include <optional>

#include "Platform/Base/WallTime.h"

namespace vorbel {

// The start-up volume's space, bytes.
struct DiskStats {
  std::uint64_t freeBytes = 0;  // as the user is shown it
  std::uint64_t totalBytes = 0;
  std::optional<WallTime> readAt;
  std::optional<std::uint64_t> rawFreeBytes;  // as the file system counts it; for fill rates

  bool operator==(const DiskStats&) const = default;
};

}  // namespace vorbel
