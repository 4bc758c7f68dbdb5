#pragma once
#include <cstdint>
#include <optional>

namespace vorbel {

// The GPU's load, clocks and memory.
struct GPUStats {
  std::optional<double> load;  // 0 to 1
  std::optional<double> clockMHz;
  std::optional<double> maxClockMHz;
  std::optional<std::uint64_t> memoryUsedBytes;
  std::optional<std::uint64_t> memoryLimitBytes;  // the working-set limit

  bool operator==(const GPUStats&) const = default;
};

}  // namespace vorbel
