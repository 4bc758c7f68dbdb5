#pragma once
// The GPU memory in use (kept by the IOReport reader serving power and GPU) with the cached
// working-set limit, once per tick.
#include <cstdint>
#include <functional>
#include <optional>

#include "MachineSensors/Sampling/GPUMemoryReading.h"

namespace vorbel {

class GPUMemoryReader {
 public:
  using Value = std::function<std::optional<std::uint64_t>()>;
  GPUMemoryReader(Value used, Value limit) : used_(std::move(used)), limit_(std::move(limit)) {}

  // None when neither value is known.
  std::optional<GPUMemoryReading> read() const {
    const auto used = used_ ? used_() : std::nullopt;
    const auto limit = limit_ ? limit_() : std::nullopt;
    if (!used && !limit) return std::nullopt;
    return GPUMemoryReading{used, limit};
  }

 private:
  Value used_;
  Value limit_;
};

}  // namespace vorbel
