#pragma once
// Views that draw a state style: StateMark (symbol and word, bare or as a pill) and
// StateGlyph (a symbol only for warm and hot, in a box that never changes size).
#include "MonitorUI/Theme/StateStyle.h"
#include "Platform/ViewKit/View.h"

#include <optional>
#include <string>

namespace vorbel {

struct StateMark {
  StateStyle style;
  std::optional<std::string> word;  // in place of the style's word
  double size = 13;
  bool isPill = false;
  double pillHeight = 24;
  double pillPaddingX = 10;
  std::optional<Color> color;  // in place of the style's colour
  bool showsWord = true;
  bool operator==(const StateMark&) const = default;

  View body() const;
};

struct StateGlyph {
  std::optional<HeatLevel> level;
  std::optional<std::string> base;  // shown when the level is calm or absent
  double size = 13;
  Color baseColor;
  bool operator==(const StateGlyph&) const = default;

  View body(BodyContext& cx) const;
};

}  // namespace vorbel
