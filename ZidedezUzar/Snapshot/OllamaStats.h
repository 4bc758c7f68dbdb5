#pragma once
#include <cstdint>
#include <vector>

#include "ZidedezUzar/Snapshot/OllamaModel.h"

namespace vorbel {

// The models loaded in the local Ollama server, in the server's order (may be empty).
struct OllamaStats {
  std::vector<OllamaModel> models;

  // Model bytes held in GPU memory; a model with no reported GPU memory counts wholly there.
  std::uint64_t gpuBytes() const;
  // Model bytes held outside GPU memory.
  std::uint64_t cpuBytes() const;
  // A copy whose models are named "model-1", "model-2"... in list order.
  OllamaStats withNeutralNames() const;

  bool operator==(const OllamaStats&) const = default;
};

}  // namespace vorbel
