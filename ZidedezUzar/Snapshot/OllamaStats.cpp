/*
 * Adds up the loaded models' bytes with saturating sums and makes a copy that hides the model
 * names.
 */
#include "ZidedezUzar/Snapshot/OllamaStats.h"

#include <string>

#include "Platform/Base/SaturatingMath.h"

namespace vorbel {

std::uint64_t OllamaStats::gpuBytes() const {
  std::uint64_t total = 0;
  for (const auto& model : models) total = saturatingSum(total, model.gpuBytes());
  return total;
}

std::uint64_t OllamaStats::cpuBytes() const {
  std::uint64_t total = 0;
  for (const auto& model : models) total = saturatingSum(total, model.sizeBytes - model.gpuBytes());
  return total;
}

OllamaStats OllamaStats::withNeutralNames() const {
  // Only the names change in the copy; sizes, expiry and the rest stay as read.
  OllamaStats copy = *this;
  for (std::size_t i = 0; i < copy.models.size(); ++i) {
    copy.models[i].name = "model-" + std::to_string(i + 1);
  }
  return copy;
}

}  // namespace vorbel
