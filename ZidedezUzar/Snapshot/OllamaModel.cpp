/*
 * Quantization comes before parameter size; with neither present, the final return passes on the
 * empty value.
 */
#include "ZidedezUzar/Snapshot/OllamaModel.h"

namespace vorbel {

std::optional<std::string> OllamaModel::detailText() const {
  if (quantization && parameterSize) return *quantization + ", " + *parameterSize;
  if (quantization) return quantization;
  return parameterSize;
}

}  // namespace vorbel
