#pragma once
#include <cstdint>
#include <string>

namespace vorbel {

// One model file a runner's process maps, with the bytes of it resident in memory.
struct MappedModelFile {
  std::string name;
  std::uint64_t residentBytes = 0;

  bool operator==(const MappedModelFile&) const = default;
};

}  // namespace vorbel
