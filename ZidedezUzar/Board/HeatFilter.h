#pragma once
// Which cells the floating panel shows, by their heat.
#include <optional>
#include <string_view>

#include "ZidedezUzar/Board/HeatLevel.h"
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class HeatFilter { all, warmAndHot, hotOnly };

template <>
struct RawValues<HeatFilter> {
  static constexpr std::array<std::string_view, 3> values{"all", "warmAndHot", "hotOnly"};
};

// A saved filter text read back; anything unknown (or nothing) is `all`.
constexpr HeatFilter heatFilterFromSaved(std::optional<std::string_view> saved) {
  if (!saved) return HeatFilter::all;
  return fromRawValue<HeatFilter>(*saved).value_or(HeatFilter::all);
}

constexpr std::string_view label(HeatFilter filter) {
  switch (filter) {
    case HeatFilter::all: return "All";
    case HeatFilter::warmAndHot: return "Warm and hot";
    case HeatFilter::hotOnly: return "Hot only";
  }
  return "All";
}

// Shown in place of the cells when the filter hides every one of them.
constexpr std::string_view quietLine(HeatFilter filter) {
  return filter == HeatFilter::hotOnly ? "Nothing hot" : "All calm";
}

// The lowest level that passes; none under `all`.
constexpr std::optional<HeatLevel> lowestShown(HeatFilter filter) {
  switch (filter) {
    case HeatFilter::all: return std::nullopt;
    case HeatFilter::warmAndHot: return HeatLevel::warm;
    case HeatFilter::hotOnly: return HeatLevel::hot;
  }
  return std::nullopt;
}

// `all` shows every cell; the others hide cells without a level.
constexpr bool shows(HeatFilter filter, std::optional<HeatLevel> level) {
  const auto lowest = lowestShown(filter);
  if (!lowest) return true;
  return level && *level >= *lowest;
}

}  // namespace vorbel
