#pragma once
#include <cstdint>
#include <string>

namespace vorbel {

// The processes one AI coding tool left running.
struct LeftoverFamily {
  std::string tool;
  std::int64_t processCount = 0;
  std::uint64_t memoryBytes = 0;

  bool operator==(const LeftoverFamily&) const = default;
};

}  // namespace vorbel
