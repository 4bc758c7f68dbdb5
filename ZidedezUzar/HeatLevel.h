#pragma once
// The three-step scale on which every coloured reading is judged: calm < warm < hot.
#include <array>
#include <cstdint>
#include <optional>

namespace vorbel {

enum class HeatLevel : int { calm = 0, warm = 1, hot = 2 };

inline constexpr std::array<HeatLevel, 3> allHeatLevels{HeatLevel::calm, HeatLevel::warm,
                                                        HeatLevel::hot};

constexpr int rawValue(HeatLevel level) { return static_cast<int>(level); }

constexpr std::optional<HeatLevel> heatLevelFromRawValue(std::int64_t raw) {
  if (raw < 0 || raw > 2) return std::nullopt;
  return static_cast<HeatLevel>(raw);
}

}  // namespace vorbel
