#pragma once
// Unsigned sums that stop at the largest value instead of wrapping around: a total of byte counts
// from outside (a server's model sizes) must never come out smaller than one of its parts.
#include <cstdint>
#include <limits>

namespace vorbel {

inline std::uint64_t saturatingSum(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

}  // namespace vorbel
