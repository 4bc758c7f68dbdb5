#include "MachineSensors/Runners/MappedRegions.h"

#include <vector>

#include "Platform/Base/TextTransform.h"

namespace vorbel {

std::optional<std::string> modelFileName(std::string_view path) {
  std::vector<std::string_view> pieces;
  while (!path.empty()) {
    const std::size_t end = std::min(path.find('/'), path.size());
    if (end > 0) pieces.push_back(path.substr(0, end));
    path.remove_prefix(std::min(end + 1, path.size()));
  }
  if (pieces.empty()) return std::nullopt;
  const std::string last = asciiLowercased(pieces.back());
  if (last.ends_with(".gguf") || last.ends_with(".safetensors")) return std::string(pieces.back());
  if (last.starts_with("sha256-") && pieces.size() >= 2 && pieces[pieces.size() - 2] == "blobs") {
    return std::string(pieces.back());
  }
  return std::nullopt;
}

}  // namespace vorbel
