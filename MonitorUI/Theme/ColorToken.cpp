/*
 * Works as two lookups: a heat level becomes a token, and a token picks a field from the palette
 * of the given scheme.
 */
#include "MonitorUI/Theme/ColorToken.h"

#include "MonitorUI/Theme/ThemeColors.h"
#include "ZidedezUzar/Board/HeatLevel.h"

namespace vorbel {

ColorToken colorToken(HeatLevel level) {
  switch (level) {
    case HeatLevel::calm: return ColorToken::calm;
    case HeatLevel::warm: return ColorToken::warm;
    case HeatLevel::hot: return ColorToken::hot;
  }
  // Reached when no case matches, so the function still returns a value.
  return ColorToken::calm;
}

Color Theme::color(ColorToken token, ColorScheme scheme) {
  const Colors& c = colors(scheme);
  switch (token) {
    case ColorToken::text1: return c.text1;
    case ColorToken::text2: return c.text2;
    case ColorToken::text3: return c.text3;
    case ColorToken::off: return c.off;
    case ColorToken::iconNeutral: return c.iconNeutral;
    case ColorToken::calm: return c.calm;
    case ColorToken::warm: return c.warm;
    case ColorToken::hot: return c.hot;
  }
  // A token outside the enumerators is drawn in the main text colour.
  return c.text1;
}

}  // namespace vorbel
