#pragma once
// A hash of a few numbers by their bits, for the keys of pictures looked up at every layer of
// every frame: Qt's hash of a double takes some thirty times the instructions of mixing its bits.
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>

namespace vorbel {
namespace detail {

inline std::uint64_t hashBitsOf(double v) { return v == 0 ? 0 : std::bit_cast<std::uint64_t>(v); }  // -0 == 0
template <std::integral T>
std::uint64_t hashBitsOf(T v) {
  return std::uint64_t(v);
}

}  // namespace detail

template <class... Numbers>
std::size_t quickHash(Numbers... numbers) {
  std::uint64_t h = 0x9e3779b97f4a7c15ull;
  ((h = (h ^ detail::hashBitsOf(numbers)) * 0xff51afd7ed558ccdull, h ^= h >> 33), ...);
  return std::size_t(h);
}

}  // namespace vorbel
