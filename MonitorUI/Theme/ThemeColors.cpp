/*
 * Fills one complete set of colour tokens per scheme and hands out the shared result. The builder
 * sends each colour through one of three routes: neutral greys switch between white and black at
 * the same opacity, meaningful hues are capped in lightness for the light scheme, and most
 * surfaces carry a separate value for each scheme. Some tokens are derived from others set earlier
 * in the builder, so the order of its assignments matters.
 */
#include "MonitorUI/Theme/ThemeColors.h"

#include "MonitorUI/Theme/HeatRamp.h"

#include <algorithm>

namespace vorbel::Theme {
namespace {

// Measured on the OKLCH lightness scale of 0 to 1: a colour at 0.82 comes down to 0.70, while one
// at 0.55 stays as it is.
constexpr double kLightSchemeLightnessCap = 0.70;

Color bytes(int r, int g, int b, double opacity = 1) { return Color::sRGB(r / 255.0, g / 255.0, b / 255.0, opacity); }
// Replaces the opacity instead of multiplying it, so a colour that is already translucent ends at
// exactly the value given.
Color withAlpha(Color c, double opacity) {
  c.opacity = opacity;
  return c;
}

Colors build(ColorScheme scheme) {
  const bool dark = scheme == ColorScheme::dark;
  auto grey = [scheme](double a) { return neutral(scheme, a); };
  // Colours that carry meaning; the light scheme darkens them to read on light surfaces.
  auto hue = [dark](Color c) { return dark ? c : forLightBackground(c); };
  // Surfaces have a value of their own in each scheme.
  auto surface = [dark](Color darkValue, Color lightValue) { return dark ? darkValue : lightValue; };

  Colors c;
  c.calm = hue(Color::displayP3(0.508, 0.843, 0.598));
  c.warm = hue(Color::displayP3(0.947, 0.719, 0.347));
  c.hot = hue(Color::displayP3(0.941, 0.416, 0.384));
  c.hotRamp = hue(Color::displayP3(0.941, 0.420, 0.356));
  c.hotText = hue(Color::displayP3(0.997, 0.625, 0.475));
  c.off = grey(0.35);
  c.offMenuBar = grey(0.45);
  // The tints start from the finished colours above, so in the light scheme they are made from the
  // darkened hue. Moving them above those lines would tint a colour that is not set yet.
  c.calmTint = withAlpha(c.calm, 0.16);
  c.warmTint = withAlpha(c.warm, 0.18);
  c.hotTint = withAlpha(c.hot, 0.22);
  c.offTint = grey(0.08);

  c.text1 = grey(0.92);
  c.text2 = grey(0.60);
  c.text3 = grey(0.55);
  c.text3Mid = grey(0.50);
  c.text3Low = grey(0.45);
  c.iconNeutral = grey(0.60);

  c.dropdownBg = surface(bytes(30, 30, 34, 0.72), bytes(246, 246, 248, 0.82));
  c.floatBg = surface(bytes(28, 28, 32, 0.80), bytes(248, 248, 250, 0.88));
  c.widgetBg = surface(bytes(38, 38, 44, 0.55), bytes(255, 255, 255, 0.62));
  c.cardBg = grey(0.05);
  c.chartWell = surface(bytes(19, 20, 24), bytes(252, 252, 253));
  c.settingsSidebar = surface(bytes(29, 30, 35), bytes(236, 236, 240));
  c.settingsSampleChip = surface(bytes(40, 40, 48), bytes(226, 226, 232));

  c.cardBorder = grey(0.09);
  c.dropdownBorder = grey(0.14);
  c.floatBorder = grey(0.16);
  c.widgetBorder = grey(0.12);
  c.divider = grey(0.10);
  c.widgetDivider = grey(0.14);
  c.menuBarDivider = grey(0.28);

  c.trackMemory = grey(0.10);
  c.trackApp = grey(0.08);
  c.trackCore = grey(0.06);
  c.trackMenuBar = grey(0.16);

  c.button = grey(0.10);
  c.buttonWake = grey(0.12);
  c.menuBarHighlight = grey(0.18);
  c.grabber = grey(0.20);
  c.settingsPicked = grey(0.10);
  c.focusRing = hue(bytes(90, 189, 242));
  c.settingsRinged = withAlpha(c.focusRing, 0.10);

  c.netDown = hue(bytes(90, 189, 242));
  c.netUp = hue(bytes(200, 165, 240));
  c.coreA = hue(bytes(163, 160, 243));
  c.coreB = hue(bytes(100, 209, 215));
  c.clockLine = hue(bytes(191, 219, 248));
  c.ane = hue(bytes(190, 157, 247));
  c.wired = hue(bytes(105, 161, 232));

  c.chartGrid = grey(0.09);
  c.chartHeaderName = grey(0.85);
  c.chartPlate = grey(0.02);

  c.rings.iconColor = Color::black().withOpacity(0.70);  // on the coloured rings in both schemes
  c.chart.hoverLine = grey(0.55);
  c.chart.hoverBackground = withAlpha(c.chartWell, 0.94);
  c.tile02.baseline = grey(0.08);
  c.tile03.centerLine = grey(0.22);
  // Filled by position in the order the struct declares its fields. All five are colours, so
  // swapping two fields there would still compile and silently exchange their looks.
  c.tile04 = {grey(0.38), grey(0.5), grey(0.65), hue(heatRamp(0.25)), grey(0.4)};
  c.tile05.tick = grey(0.35);
  c.tile06To14.groupLabelColor = c.text3Mid;
  c.tile06.cellBorder = grey(0.08);
  c.tile09 = {grey(0.75), grey(0.3)};
  c.tile10.thirdKindColor = c.clockLine;
  c.tile12.peakColor = grey(0.6);
  c.tile13 = {grey(0.04), grey(0.4), grey(0.08)};
  c.tile21PressureText = grey(0.65);
  c.tile21Guide = grey(0.12);
  c.tile25TotalLine = grey(0.25);
  c.tile25LegendText = grey(0.65);
  return c;
}

}  // namespace

const Colors& colors(ColorScheme scheme) {
  // The first call builds both sets, whichever scheme it asks for. The references returned stay
  // valid until the program ends, so callers may keep them.
  static const Colors dark = build(ColorScheme::dark);
  static const Colors light = build(ColorScheme::light);
  return scheme == ColorScheme::dark ? dark : light;
}

Color neutral(ColorScheme scheme, double opacity) {
  return scheme == ColorScheme::dark ? Color::white().withOpacity(opacity) : Color::black().withOpacity(opacity);
}

Color forLightBackground(const Color& color) {
  OKLCH c = oklch(color);
  c.lightness = std::min(c.lightness, kLightSchemeLightnessCap);
  Color out = displayP3(c);
  // The cap works on lightness alone, so the opacity is copied over from the input to keep a
  // translucent colour as translucent as before.
  out.opacity = color.opacity;
  return out;
}

}  // namespace vorbel::Theme
