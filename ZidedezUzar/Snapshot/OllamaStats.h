#pragma once
#include <cstdint>
#include <vector>

#include "ZidedezUzar/Snapshot/OllamaModel.h"

namespace vorbel {

// The models loaded in the local Ollama server, in the server's order (may be empty).
struct OllamaStats {
  std::vector<OllamaModel> models;

  // Model bytes held in GPU memory. Both sums stop at the largest count rather than wrap.
  std::uint64_t gpuBytes() const;
  // Model bytes held outside GPU memory, where the CPU runs them.
  std::uint64_t cpuBytes() const;
  // A copy whose models are named "model-1", "model-2"... in list order.
  OllamaStats withNeutralNames() const;

  bool operator==(const OllamaStats&) const = default;
};

}  // namespace vorbel
