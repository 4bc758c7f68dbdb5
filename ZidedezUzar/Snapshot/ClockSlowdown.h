#pragma once
// Why a clock runs below full speed.
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class ClockSlowdown { lowPowerMode, heat, lowerClock };

template <>
struct RawValues<ClockSlowdown> {
  static constexpr std::array<std::string_view, 3> values{"lowPowerMode", "heat", "lowerClock"};
};

constexpr std::string_view phrase(ClockSlowdown cause) {
  switch (cause) {
    case ClockSlowdown::lowPowerMode: return "Low Power mode";
    case ClockSlowdown::heat: return "Slowed by heat";
    case ClockSlowdown::lowerClock: return "Running at a lower speed";
  }
  return "";
}

// The phrase with its first letter lower-cased; Low Power mode keeps its capitals.
std::string pillText(ClockSlowdown cause);
std::string spokenPhrase(ClockSlowdown cause);
// Only Low Power Mode and heat are worth showing.
constexpr bool isShown(ClockSlowdown cause) { return cause != ClockSlowdown::lowerClock; }
constexpr std::optional<ClockSlowdown> shown(ClockSlowdown cause) {
  if (isShown(cause)) return cause;
  return std::nullopt;
}

}  // namespace vorbel
