#pragma once
// The three-step heat scale every coloured reading is judged on: calm < warm < hot
// (integer raw values 0, 1, 2; the enumeration's own order is the scale's order).
#include <array>
#include <optional>
#include <string_view>

namespace vorbel {

enum class HeatLevel { calm = 0, warm = 1, hot = 2 };

inline constexpr std::array<HeatLevel, 3> heatLevelCases{HeatLevel::calm, HeatLevel::warm,
                                                         HeatLevel::hot};

constexpr int rawValue(HeatLevel level) { return static_cast<int>(level); }

constexpr std::optional<HeatLevel> heatLevelFromRawValue(long long raw) {
  if (raw < 0 || raw > 2) return std::nullopt;
  return static_cast<HeatLevel>(raw);
}

// The word for a memory-pressure level shown as heat.
constexpr std::string_view memoryWord(HeatLevel level) {
  switch (level) {
    case HeatLevel::calm: return "Normal";
    case HeatLevel::warm: return "Tight";
    case HeatLevel::hot: return "Critical";
  }
  return "Normal";
}

}  // namespace vorbel
