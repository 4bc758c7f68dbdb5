/*
 * Builds the set of colours for one menu-bar appearance and picks the colour of a number from its
 * reading. Heat becomes a colour through the level or through the ramp, depending on the strip's
 * look, and both paths keep the lightness on the readable side of a limit.
 */
#include "MonitorUI/MenuBar/MenuBarPalette.h"

#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/StateStyle.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "ZidedezUzar/Board/HeatBand.h"

#include <algorithm>

namespace vorbel {
namespace {
// The lightness a coloured figure keeps at most on a light bar, and at least on a dark one, so
// it reads there at 4.5:1 or better (grey or white light panels, near-black dark ones).
constexpr double kLightBarLightness = 0.47;
constexpr double kDarkBarLightness = 0.80;

// Raises the lightness only. The opacity is put back because the OKLCH value does not carry it
// through the conversion.
Color atLeastAsLight(const Color& color, double lightness) {
  OKLCH c = oklch(color);
  if (c.lightness >= lightness) return color;
  c.lightness = lightness;
  return displayP3(c).withOpacity(color.opacity);
}
}  // namespace

MenuBarPalette MenuBarPalette::make(ColorScheme scheme) {
  const Color text = Color::label().resolved(scheme);
  const Color word = Color::secondaryLabel().resolved(scheme);
  if (scheme == ColorScheme::light) {
    return {true, text, word, Color::black().withOpacity(0.4), Color::black().withOpacity(0.28), Color::black().withOpacity(0.16),
            Color::black().withOpacity(0.7)};
  }
  const Theme::Colors& c = Theme::colors(ColorScheme::dark);
  return {false, text, word, c.offMenuBar, c.menuBarDivider, c.trackMenuBar, Color::white().withOpacity(0.7)};
}

Color MenuBarPalette::levelColor(HeatLevel level) const {
  if (!isLight) return atLeastAsLight(StateStyle::of(level, ColorScheme::dark).color, kDarkBarLightness);
  switch (level) {
    case HeatLevel::calm: return displayP3({kLightBarLightness, 0.15, 155});
    case HeatLevel::warm: return displayP3({kLightBarLightness, 0.15, 75});
    case HeatLevel::hot: return displayP3({kLightBarLightness, 0.20, 25});
  }
  return text;
}

Color MenuBarPalette::rampColor(double heat) const {
  OKLCH stop = heatRampStop(heat);
  // A stop of lightness 0.70 becomes 0.47 on a light bar and 0.80 on a dark one.
  stop.lightness = isLight ? std::min(stop.lightness, kLightBarLightness) : std::max(stop.lightness, kDarkBarLightness);
  return displayP3(stop);
}

Color MenuBarPalette::color(const StripReading& reading, MenuBarStyle look, bool isLive) const {
  if (!isLive || reading.text.isMissing()) return off;
  // The numbers look goes by level and ignores heat; a calm number, or one without a level, stays
  // in the text colour.
  if (look == MenuBarStyle::numbers) {
    if (reading.level == HeatLevel::warm || reading.level == HeatLevel::hot) return levelColor(*reading.level);
    return text;
  }
  // With bars in the strip the ramp colours the number, but only from the calm ceiling up.
  if (reading.heat && *reading.heat >= HeatBand::calmCeiling) return rampColor(*reading.heat);
  return text;
}

}  // namespace vorbel
