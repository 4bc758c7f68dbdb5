#pragma once
#include <cstdint>
#include <optional>

namespace vorbel {

// GPU memory as its reader hands it to the sampling tick.
struct GPUMemoryReading {
  std::optional<std::uint64_t> usedBytes;   // system memory the GPU driver reports in use
  std::optional<std::uint64_t> limitBytes;  // the GPU working-set limit

  bool operator==(const GPUMemoryReading&) const = default;
};

}  // namespace vorbel
