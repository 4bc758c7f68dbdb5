#pragma once
#include <cstdint>
#include <vector>

#include "ZidedezUzar/LocalAI/MappedModelFile.h"

namespace vorbel {

// A runner's readable memory: what it shares with the GPU and the model files it maps.
struct RunnerMemoryHeld {
  std::uint64_t gpuBytes = 0;
  std::vector<MappedModelFile> files;

  // The GPU bytes plus the resident bytes of every mapped file.
  std::uint64_t totalBytes() const {
    std::uint64_t total = gpuBytes;
    for (const auto& file : files) total += file.residentBytes;
    return total;
  }

  bool operator==(const RunnerMemoryHeld&) const = default;
};

}  // namespace vorbel
