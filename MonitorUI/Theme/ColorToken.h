#pragma once
// A theme colour named by its role, for values that are built without knowing the colour
// scheme (card readings, panel cells) and are drawn in whichever scheme the view is in.
#include "Platform/ViewKit/Color.h"
#include "Platform/ViewKit/Environment.h"

namespace vorbel {

enum class ColorToken { text1, text2, text3, off, iconNeutral, calm, warm, hot };

// The calm, warm or hot token of a level.
enum class HeatLevel;
ColorToken colorToken(HeatLevel level);

namespace Theme {
// The token's colour in a scheme.
Color color(ColorToken token, ColorScheme scheme);
}  // namespace Theme

}  // namespace vorbel
