#pragma once
// A hash of a few numbers, worked out inline: the stores of kept pictures look one up for every
// rounded or masked layer of every band, and Qt's hash of a double is a library call each.
// Numbers equal as doubles hash alike (0 and -0 among them).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace vorbel {

namespace detail {
template <class T>
std::uint64_t hashBits(T value) {
  if constexpr (std::is_floating_point_v<T>) {
    return value == 0 ? 0 : std::bit_cast<std::uint64_t>(double(value));
  } else {
    return std::uint64_t(value);
  }
}
}  // namespace detail

template <class... T>
std::size_t valuesHash(T... values) {
  std::uint64_t h = 0x9e3779b97f4a7c15ull;
  ((h = (h ^ detail::hashBits(values)) * 0xff51afd7ed558ccdull, h ^= h >> 32), ...);
  return std::size_t(h);
}

}  // namespace vorbel
