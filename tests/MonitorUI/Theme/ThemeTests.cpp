// Design tokens: exact dark values, the light scheme's derivation, and the rules the chart and
// tile constants set.
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using Theme::Colors;

// Holds design values to literal numbers, so that a changed token fails in a named row. The dark
// colours are compared one by one; the light set is then tested by its relation to the dark one.
// The remaining tests cover lists, shadows and the functions that turn a temperature, heat or load
// into a position or size. Both colour sets are read through shared references and left unchanged.
TEST(ThemeTokens, NumberTrackingTightensLargeFigures) {
  struct Case {
    double size, tracking;
  };
  // Tracking is 1 % of the size below 32, -1 % from 32 and -2 % from 40: 13 gives 0.13, 32 gives
  // -0.32 and 48 gives -0.96. The sizes 31.9 and 39.9 show that each step starts exactly at 32 and
  // 40.
  for (Case c : {Case{13, 0.13}, Case{31.9, 0.319}, Case{32, -0.32}, Case{39.9, -0.399}, Case{40, -0.8}, Case{48, -0.96}})
    EXPECT_NEAR(Theme::numberTracking(c.size), c.tracking, 1e-12) << c.size;
}

TEST(ThemeTokens, DarkColoursAreExactlyTheProductsOwn) {
  const Colors& c = Theme::colors(ColorScheme::dark);
  struct Case {
    const char* name;
    Color actual, expected;
  };
  // Opacity is already a fraction and passes through undivided.
  auto bytes = [](int r, int g, int b, double a = 1) { return Color::sRGB(r / 255.0, g / 255.0, b / 255.0, a); };
  // There is no tolerance here. The last three rows tie a token to another source instead of a
  // literal: the ramp at 0.25, text3Mid and clockLine. Those pairs have to change together.
  for (const Case& k : {
           Case{"calm", c.calm, Color::displayP3(0.508, 0.843, 0.598)},
           Case{"warm", c.warm, Color::displayP3(0.947, 0.719, 0.347)},
           Case{"hot", c.hot, Color::displayP3(0.941, 0.416, 0.384)},
           Case{"hotRamp", c.hotRamp, Color::displayP3(0.941, 0.420, 0.356)},
           Case{"hotText", c.hotText, Color::displayP3(0.997, 0.625, 0.475)},
           Case{"off", c.off, Color::gray(1, 0.35)},
           Case{"offMenuBar", c.offMenuBar, Color::gray(1, 0.45)},
           Case{"calmTint", c.calmTint, Color::displayP3(0.508, 0.843, 0.598, 0.16)},
           Case{"warmTint", c.warmTint, Color::displayP3(0.947, 0.719, 0.347, 0.18)},
           Case{"hotTint", c.hotTint, Color::displayP3(0.941, 0.416, 0.384, 0.22)},
           Case{"text1", c.text1, Color::gray(1, 0.92)},
           Case{"text3Low", c.text3Low, Color::gray(1, 0.45)},
           Case{"dropdownBg", c.dropdownBg, bytes(30, 30, 34, 0.72)},
           Case{"floatBg", c.floatBg, bytes(28, 28, 32, 0.80)},
           Case{"widgetBg", c.widgetBg, bytes(38, 38, 44, 0.55)},
           Case{"chartWell", c.chartWell, bytes(19, 20, 24)},
           Case{"settingsSampleChip", c.settingsSampleChip, bytes(40, 40, 48)},
           Case{"trackMenuBar", c.trackMenuBar, Color::gray(1, 0.16)},
           Case{"focusRing", c.focusRing, bytes(90, 189, 242)},
           Case{"settingsRinged", c.settingsRinged, bytes(90, 189, 242, 0.10)},
           Case{"netUp", c.netUp, bytes(200, 165, 240)},
           Case{"wired", c.wired, bytes(105, 161, 232)},
           Case{"rings.iconColor", c.rings.iconColor, Color::gray(0, 0.70)},
           Case{"chart.hoverBackground", c.chart.hoverBackground, bytes(19, 20, 24, 0.94)},
           Case{"tile04.legendToday", c.tile04.legendToday, heatRamp(0.25)},
           Case{"tile06To14.groupLabelColor", c.tile06To14.groupLabelColor, c.text3Mid},
           Case{"tile10.thirdKindColor", c.tile10.thirdKindColor, c.clockLine},
       })
    EXPECT_EQ(k.actual, k.expected) << k.name;
  // Pinned through focusRing, whose row above holds the bytes 90, 189, 242.
  EXPECT_EQ(c.netDown, c.focusRing);
}

TEST(ThemeTokens, LightSchemeKeepsOpacitiesAndDarkensColoursToRead) {
  const Colors& dark = Theme::colors(ColorScheme::dark);
  const Colors& light = Theme::colors(ColorScheme::light);
  // Neutrals: the same opacity in black.
  for (auto member : {&Colors::text1, &Colors::text2, &Colors::off, &Colors::cardBorder, &Colors::trackCore, &Colors::button}) {
    EXPECT_EQ((light.*member).red, 0);
    EXPECT_EQ((light.*member).opacity, (dark.*member).opacity);
  }
  // Colours keep their hue and chroma, with a lightness that reads on light surfaces.
  for (auto member : {&Colors::calm, &Colors::warm, &Colors::hot, &Colors::netDown, &Colors::clockLine}) {
    // OKLCH separates lightness from hue, so the darkening can be checked while the hue is held.
    // The tolerance of 0.5 leaves room for the conversion.
    OKLCH d = oklch(dark.*member), l = oklch(light.*member);
    EXPECT_LE(l.lightness, 0.7 + 1e-9);
    EXPECT_NEAR(l.hue, d.hue, 0.5);
  }
  EXPECT_GT(oklch(light.chartWell).lightness, 0.95);
  // The tint is the light calm colour with the dark tint's opacity of 0.16. The lambda changes a
  // copy, because light itself is shared and const.
  EXPECT_EQ(light.calmTint, [&] {
    Color c = light.calm;
    c.opacity = 0.16;
    return c;
  }());
  EXPECT_EQ(light.rings.iconColor, dark.rings.iconColor);  // drawn on the coloured rings either way
  EXPECT_EQ(&Theme::colors(ColorScheme::light), &light);   // built once and shared
}

TEST(ThemeTokens, ListsAndShadows) {
  EXPECT_EQ(Theme::CompactCard::columnWeights.size(), 3u);
  EXPECT_EQ(Theme::CompactCard::columnWeights[2], 1.4);
  ASSERT_EQ(Theme::Rings::radii.size(), 3u);
  // Radii run from the widest ring to the narrowest, so an index also tells how far out a ring
  // lies.
  EXPECT_GT(Theme::Rings::radii[0], Theme::Rings::radii[1]);
  EXPECT_GT(Theme::Rings::radii[1], Theme::Rings::radii[2]);
  EXPECT_EQ(Theme::Shadow::floatingPanel, (Theme::Shadow{30, 24, 0.6}));
  EXPECT_EQ(Theme::Shadow::widget.color(), Color::black().withOpacity(0.35));
  // The same size that the medium widget styles report for their picture.
  EXPECT_EQ(Theme::Widget::mediumSize, (Size{364, 170}));
}

TEST(ChartConstants, LoadAreaGradientHasTwentyOneStops) {
  EXPECT_EQ(Theme::Tile02::gradientStops, 21);
  // The three samples lie on one line, 0.14 + 0.025 * i: stop 10 gives 0.39 and stop 20 gives
  // 0.64. With 21 stops the last index is 20, which has to sit at location 1.
  EXPECT_NEAR(Theme::Tile02::fillOpacity(0), 0.14, 1e-12);
  EXPECT_NEAR(Theme::Tile02::fillOpacity(10), 0.39, 1e-12);
  EXPECT_NEAR(Theme::Tile02::fillOpacity(20), 0.64, 1e-12);
  EXPECT_EQ(Theme::Tile02::stopLocation(20), 1);
}

TEST(ChartConstants, RulesTheConstantsSet) {
  struct Case {
    const char* rule;
    double actual, expected;
  };
  // The axis runs from 90 to 225 and is held at both ends: (157.5 - 90) / 135 = 0.5. A ribbon cell
  // is 10 high up to heat 0.45 and then grows by 30: 0.275 / 0.55 is half, so 0.725 gives 25. The
  // timeline rows agree with percent / 100 held between 0.6 and 1.25. Index 27 is the last stop on
  // tiles 04 and 09, which end at 225 and 230.
  for (const Case& c : {
           Case{"axis at 90 F", Theme::Tile04::axisPosition(90), 0},
           Case{"axis below 90 F", Theme::Tile04::axisPosition(40), 0},
           Case{"axis half-way", Theme::Tile04::axisPosition(157.5), 0.5},
           Case{"axis above 225 F", Theme::Tile04::axisPosition(300), 1},
           Case{"tile 04 last stop", Theme::Tile04::gradientStopF(27), 225},
           Case{"tile 09 first stop", Theme::Tile09::tempGradientStopF(0), 90},
           Case{"tile 09 last stop", Theme::Tile09::tempGradientStopF(27), 230},
           Case{"ribbon at flat heat", Theme::Tile05::cellHeight(0.45), 10},
           Case{"ribbon when cool", Theme::Tile05::cellHeight(0.1), 10},
           Case{"ribbon half-way up", Theme::Tile05::cellHeight(0.725), 25},
           Case{"ribbon at heat 1", Theme::Tile05::cellHeight(1), 40},
           Case{"timeline at 30 %", Theme::Tile11::rowScale(30), 0.6},
           Case{"timeline at 80 %", Theme::Tile11::rowScale(80), 0.8},
           Case{"timeline at 200 %", Theme::Tile11::rowScale(200), 1.25},
       })
    EXPECT_NEAR(c.actual, c.expected, 1e-9) << c.rule;
}

}  // namespace
}  // namespace vorbel
