#pragma once
// Reading local servers' JSON replies member by member. A member that is missing, null or of
// another type gives nothing, so one odd field never spoils the rest of a reply; callers that
// must refuse a mistyped member ask `member` and check its type themselves.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "Platform/Base/Json.h"

namespace vorbel::LenientJson {

// The largest reply body read from a local server.
inline constexpr std::size_t maxReplyBytes = 4'194'304;

// The whole body as JSON; none when it is larger than `maxBytes` or not JSON.
std::optional<nlohmann::json> parse(std::string_view body, std::size_t maxBytes = maxReplyBytes);

// The member's value; null when `object` is no object or the member is missing or null.
const nlohmann::json* member(const nlohmann::json& object, std::string_view key);
// Whether the object has the member at all, null included.
bool hasKey(const nlohmann::json& object, std::string_view key);

std::optional<std::string> string(const nlohmann::json& object, std::string_view key);
std::optional<bool> boolean(const nlohmann::json& object, std::string_view key);

// A whole number that fits T; a float counts when it holds a whole number.
template <class T>
std::optional<T> whole(const nlohmann::json& value) {
  static_assert(std::is_integral_v<T>);
  if (!value.is_number()) return std::nullopt;
  using Limits = std::numeric_limits<T>;
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(Limits::max())) return std::nullopt;
    return static_cast<T>(number);
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (number < 0) return std::nullopt;
    } else {
      if (number < static_cast<std::int64_t>(Limits::min()) || number > static_cast<std::int64_t>(Limits::max())) {
        return std::nullopt;
      }
    }
    return static_cast<T>(number);
  }
  const double number = value.get<double>();
  if (!std::isfinite(number) || std::trunc(number) != number ||
      number < static_cast<double>(Limits::min()) || number >= std::ldexp(1.0, Limits::digits)) {
    return std::nullopt;
  }
  return static_cast<T>(number);
}

template <class T>
std::optional<T> whole(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* value = member(object, key);
  return value ? whole<T>(*value) : std::nullopt;
}

}  // namespace vorbel::LenientJson
