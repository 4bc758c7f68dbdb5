/*
 * Splits the loaded models' memory between GPU and CPU and can replace model names with numbered
 * ones.
 */
#include "ZidedezUzar/OllamaStats.h"

#include <string>

namespace vorbel {

namespace {

// A missing or oversized vramBytes counts the whole model as GPU memory. For size 10, vram 6 gives
// 6, while 0 or 12 gives 10.
std::uint64_t gpuPart(const OllamaModel& model) {
  if (model.vramBytes == 0 || model.vramBytes > model.sizeBytes) return model.sizeBytes;
  return model.vramBytes;
}

}  // namespace

std::uint64_t OllamaStats::gpuBytes() const {
  std::uint64_t total = 0;
  for (const auto& model : models) total += gpuPart(model);
  return total;
}

std::uint64_t OllamaStats::cpuBytes() const {
  std::uint64_t total = 0;
  // gpuPart never exceeds sizeBytes, so this unsigned subtraction cannot wrap.
  for (const auto& model : models) total += model.sizeBytes - gpuPart(model);
  return total;
}

OllamaStats OllamaStats::withNeutralNames() const {
  OllamaStats copy = *this;
  for (std::size_t i = 0; i < copy.models.size(); ++i) {
    copy.models[i].name = "model-" + std::to_string(i + 1);
  }
  return copy;
}

}  // namespace vorbel
