#pragma once
#include <cstdint>
#include <vector>

namespace vorbel {

// Cumulative time counters of one logical CPU. The differences between two reads are taken
// with wrapping arithmetic, so a counter that wrapped still gives the right delta.
struct CPUTicks {
  std::int64_t cpu = 0;  // logical CPU number
  std::uint64_t user = 0;
  std::uint64_t system = 0;
  std::uint64_t idle = 0;
  std::uint64_t nice = 0;

  bool operator==(const CPUTicks&) const = default;
};

}  // namespace vorbel
