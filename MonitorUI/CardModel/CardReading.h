#pragma once
// One headline reading of a machine card: its text, heat level, and how its number and icon
// are coloured.
#include "MonitorUI/Theme/ColorToken.h"
#include "ZidedezUzar/Board/HeatLevel.h"
#include "ZidedezUzar/Snapshot/StatReading.h"
#include "ZidedezUzar/Snapshot/StatText.h"

#include <optional>
#include <string>

namespace vorbel {

struct CardReading {
  StatText text;                   // the missing figure when there is no value
  std::optional<HeatLevel> level;  // none for a missing text
  bool calmIsWhite = false;        // a calm number is drawn in the primary text colour
  bool isOld = false;              // an old reading never shows a warm or hot mark

  // The reading's text, with its level only when the text is not missing.
  static CardReading from(const StatReading& reading, bool calmIsWhite);

  // The level's colour; off without a level.
  ColorToken accent() const;
  // As accent, except a calm number with calmIsWhite is primary text.
  ColorToken numberColor() const;
  bool showsStateShape() const;
  // The warm or hot state symbol while warm or hot (and not old), else the stat's own symbol.
  std::string iconSymbol(const std::string& defaultSymbol) const;

  bool operator==(const CardReading&) const = default;
};

}  // namespace vorbel
