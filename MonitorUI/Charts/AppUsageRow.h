#pragma once
// One row of a top-apps list: the app's icon and name (with an optional second line), a bar of
// its share, an optional heat glyph, and its value as steady value text. A live row cross-fades
// the app part when another app takes the row, and its bar glides to the new length.
#include "MonitorUI/Charts/AppIconTile.h"
#include "MonitorUI/Controls/ValueText.h"
#include "ZidedezUzar/Board/HeatLevel.h"

#include <cstddef>
#include <optional>
#include <string>

namespace vorbel {

struct AppUsageRow {
  struct BarShape {
    enum class Kind { rounded, capsule };
    Kind kind = Kind::capsule;
    double radius = 0;
    static BarShape rounded(double radius) { return {Kind::rounded, radius}; }
    static BarShape capsule() { return {Kind::capsule}; }
    bool operator==(const BarShape&) const = default;
  };
  // Reserves the glyph's room before the value, so rows with a slot keep their values aligned.
  struct StateSlot {
    std::optional<HeatLevel> level;
    bool operator==(const StateSlot&) const = default;
  };
  // What the left part of a row shows; a change of it swaps the app part.
  struct AppKey {
    std::string name;
    std::optional<std::string> detail;
    const void* icon = nullptr;  // the identity of the icon object
    std::string placeholderSymbol;
    FontWeight placeholderWeight = FontWeight::regular;
    double nameWidth = 0;
    bool operator==(const AppKey&) const = default;
  };

  static constexpr double height = 34;
  static constexpr double gap = 12;
  static constexpr double barHeight = 8;
  static constexpr double smallestValueScale = 0.7;

  AppIcon icon;
  std::string placeholderSymbol;
  FontWeight placeholderWeight = FontWeight::regular;
  std::string name;
  double nameWidth = 0;
  double fill = 0;
  Color barColor;
  BarShape barShape;
  ValueText value;
  double valueWidth = 0;
  std::string spokenLabel;
  std::optional<std::string> detail;
  std::optional<StateSlot> stateSlot;
  bool moves = false;

  AppKey key() const;
  View body(BodyContext& cx) const;
  bool operator==(const AppUsageRow&) const = default;
};

}  // namespace vorbel

template <>
struct std::hash<vorbel::AppUsageRow::AppKey> {
  std::size_t operator()(const vorbel::AppUsageRow::AppKey& key) const noexcept;
};
