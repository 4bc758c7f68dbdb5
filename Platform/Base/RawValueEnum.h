#pragma once
// Enumerations whose cases carry string raw values (the texts stored in files and settings).
// An enumeration opts in by specialising RawValues<E> with its raw values in case order;
// its cases must be numbered 0, 1, 2... in declaration order.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vorbel {

template <class E>
struct RawValues;  // static constexpr std::array<std::string_view, N> values;

template <class E>
concept RawValueEnum = requires { RawValues<E>::values; };

template <RawValueEnum E>
constexpr std::string_view rawValue(E value) {
  return RawValues<E>::values[static_cast<std::size_t>(value)];
}

// The case whose raw value is exactly `text`, or none.
template <RawValueEnum E>
constexpr std::optional<E> fromRawValue(std::string_view text) {
  const auto& values = RawValues<E>::values;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] == text) return static_cast<E>(i);
  }
  return std::nullopt;
}

// Every case, in declaration order.
template <RawValueEnum E>
constexpr auto allCases() {
  constexpr std::size_t count = RawValues<E>::values.size();
  std::array<E, count> cases{};
  for (std::size_t i = 0; i < count; ++i) cases[i] = static_cast<E>(i);
  return cases;
}

}  // namespace vorbel
