#pragma once
// What the memory regions of one runner process hold: the resident bytes of the model files it
// maps, told apart by file (device and inode: several runners' files share names such as
// "model.safetensors"), and of the memory it shares with the GPU.
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ZidedezUzar/LocalAI/MappedModelFile.h"

namespace vorbel {

struct MappedFileID {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const MappedFileID&) const = default;
};

struct RegionReading {
  // The system refused to show the regions: the runner's memory cannot be seen (never zero).
  bool denied = false;
  std::uint64_t gpuBytes = 0;
  std::map<MappedFileID, MappedModelFile> files;
  bool operator==(const RegionReading&) const = default;
};

// The name a mapped file counts under as a model file: a GGUF or safetensors file, or a blob of
// Ollama's model store ("blobs/sha256-..."); none for any other file.
std::optional<std::string> modelFileName(std::string_view path);

}  // namespace vorbel
