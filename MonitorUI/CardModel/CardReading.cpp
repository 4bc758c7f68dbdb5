/*
 * Pairs a reading's text with its heat level and derives the colours and symbol from them. A
 * missing text gets no level, and that absence alone turns the accent off and keeps the default
 * icon.
 */
#include "MonitorUI/CardModel/CardReading.h"

#include "MonitorUI/Theme/StateStyle.h"

namespace vorbel {

CardReading CardReading::from(const StatReading& reading, bool calmIsWhite) {
  std::optional<HeatLevel> level;
  if (!reading.text.isMissing()) level = reading.level;
  return {reading.text, level, calmIsWhite, false};
}

ColorToken CardReading::accent() const { return level ? colorToken(*level) : ColorToken::off; }

ColorToken CardReading::numberColor() const {
  // An empty level never equals calm, so a missing reading falls through to the off colour.
  if (level == HeatLevel::calm && calmIsWhite) return ColorToken::text1;
  return accent();
}

bool CardReading::showsStateShape() const {
  return !isOld && (level == HeatLevel::warm || level == HeatLevel::hot);
}

std::string CardReading::iconSymbol(const std::string& defaultSymbol) const {
  // Symbols are the same in both schemes.
  if (isOld || !level || *level == HeatLevel::calm) return defaultSymbol;
  return StateStyle::of(*level, ColorScheme::dark).symbolName;
}

}  // namespace vorbel
