/*
 * Picks the model file name out of a path by its last component, and for store blobs also by the
 * folder that holds it.
 */
#include "MachineSensors/Runners/MappedRegions.h"

#include <vector>

#include "Platform/Base/TextTransform.h"

namespace vorbel {

std::optional<std::string> modelFileName(std::string_view path) {
  std::vector<std::string_view> pieces = splitText(path, '/');
  std::erase(pieces, std::string_view());
  if (pieces.empty()) return std::nullopt;
  // Lowercased only for the tests: "Model.GGUF" matches, and the name is returned in its original
  // case.
  const std::string last = asciiLowercased(pieces.back());
  if (last.ends_with(".gguf") || last.ends_with(".safetensors")) return std::string(pieces.back());
  if (last.starts_with("sha256-") && pieces.size() >= 2 && pieces[pieces.size() - 2] == "blobs") {
    return std::string(pieces.back());
  }
  return std::nullopt;
}

}  // namespace vorbel
