// The heat ramp's worked values, the OKLCH conversion and the three-step rules.
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/ThemeColors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorbel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The colour space is checked first because the channel numbers mean something only in Display P3.
// The text in what names the failing case, as the helper is called from loops.
void expectP3Near(const Color& c, double r, double g, double b, double tolerance, const std::string& what) {
  EXPECT_EQ(c.space, ColorSpace::displayP3) << what;
  EXPECT_NEAR(c.red, r, tolerance) << what;
  EXPECT_NEAR(c.green, g, tolerance) << what;
  EXPECT_NEAR(c.blue, b, tolerance) << what;
  EXPECT_EQ(c.opacity, 1) << what;
}

// Positions below 0 and above 1 take the end stops, and NaN takes the first one.
// heatLevelAtPosition treats NaN differently and answers hot.
TEST(HeatRamp, WorkedPositions) {
  struct Case {
    double position;
    OKLCH stop;
    double r, g, b;
  };
  // Each row gives the stop in OKLCH and the same colour in Display P3, so the interpolation and
  // the conversion are checked apart. The channels are written to three decimals, hence the wider
  // tolerance of 0.0015 for them.
  for (const Case& c : {
           Case{-1, {0.70, 0.10, 245}, 0.458, 0.640, 0.832},
           Case{0, {0.70, 0.10, 245}, 0.458, 0.640, 0.832},
           Case{kNaN, {0.70, 0.10, 245}, 0.458, 0.640, 0.832},
           Case{1, {0.66, 0.21, 20}, 0.898, 0.343, 0.371},
           Case{2, {0.66, 0.21, 20}, 0.898, 0.343, 0.371},
           Case{0.25, {0.76, 0.12, 200}, 0.390, 0.772, 0.804},
           Case{0.5, {0.818181818, 0.15, 134.545454}, 0.654, 0.843, 0.492},
           Case{0.95, {0.68, 0.205, 24.0}, 0.920, 0.381, 0.363},
       }) {
    std::string what = "position " + std::to_string(c.position);
    OKLCH s = heatRampStop(c.position);
    EXPECT_NEAR(s.lightness, c.stop.lightness, 1e-6) << what;
    EXPECT_NEAR(s.chroma, c.stop.chroma, 1e-6) << what;
    EXPECT_NEAR(s.hue, c.stop.hue, 1e-4) << what;
    expectP3Near(heatRamp(c.position), c.r, c.g, c.b, 0.0015, what);
  }
  // Outside the range the stops are exact, not merely close.
  EXPECT_EQ(heatRampStop(-1), kHeatRampStops[0].color);
  // NaN compares false with everything, so it needs handling of its own to end up at the first
  // stop.
  EXPECT_EQ(heatRampStop(kNaN), kHeatRampStops[0].color);
  EXPECT_EQ(heatRampStop(2), kHeatRampStops[7].color);
}

TEST(HeatRamp, ThemeHeatColoursSitOnTheRamp) {
  const Theme::Colors& dark = Theme::colors(ColorScheme::dark);
  struct Case {
    int stop;
    Color token;
  };
  for (const Case& c : {Case{2, dark.calm}, Case{4, dark.warm}, Case{6, dark.hotRamp}}) {
    // The position is read from the stop table, so moving a stop keeps this test valid as long as
    // its colour still matches the theme. Only the token's channels are compared; the Display P3
    // check applies to the ramp's colour.
    Color onRamp = heatRamp(kHeatRampStops[c.stop].position);
    expectP3Near(onRamp, c.token.red, c.token.green, c.token.blue, 0.0006, "stop " + std::to_string(c.stop));
  }
}

TEST(HeatRamp, AppSegmentColours) {
  struct Case {
    double hue, r, g, b;
  };
  // Hue is the only input, so three hues a third of a turn apart pin down the fixed lightness and
  // chroma behind it.
  for (const Case& c : {Case{0, 0.742, 0.472, 0.560}, Case{120, 0.553, 0.610, 0.333}, Case{240, 0.374, 0.599, 0.792}})
    expectP3Near(Theme::appSegment(c.hue), c.r, c.g, c.b, 0.0015, "hue " + std::to_string(c.hue));
}

TEST(HeatRamp, ConversionRoundTripsAndClampsOnlyAtTheEnd) {
  for (OKLCH c : {OKLCH{0.7, 0.1, 245}, OKLCH{0.82, 0.15, 75}, OKLCH{0.5, 0.05, 300}}) {
    // The round trip holds only for colours inside Display P3; one outside would be clamped and
    // come back changed.
    OKLCH back = oklch(displayP3(c));
    EXPECT_NEAR(back.lightness, c.lightness, 1e-6);
    EXPECT_NEAR(back.chroma, c.chroma, 1e-6);
    EXPECT_NEAR(back.hue, c.hue, 1e-4);
  }
  // A colour outside sRGB but inside Display P3 survives the trip (nothing clamped midway).
  Color vivid = Color::displayP3(0.1, 0.8, 0.2);
  // Converting to sRGB pulls this green into the smaller gamut and lowers its chroma, so a higher
  // chroma on the direct path shows that it did not pass through sRGB limits.
  EXPECT_GT(oklch(vivid).chroma, oklch(vivid.toSRGB()).chroma);
  auto [r, g, b] = oklchColor(0.9, 0.4, 30);  // far out of gamut: clamped into 0...1
  for (double v : {r, g, b}) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 1);
  }
  EXPECT_EQ(oklch(Color::white()).lightness, oklch(Color::displayP3(1, 1, 1)).lightness);
}

TEST(HeatRamp, ThreeStepRules) {
  struct Case {
    double position;
    HeatLevel level;
  };
  // A threshold belongs to the level above it: 0.5499 is calm and 0.55 is warm, 0.7999 is warm and
  // 0.80 is hot. Positions outside 0 to 1 fall into the end levels.
  for (Case c : {Case{-3, HeatLevel::calm}, Case{0.5499, HeatLevel::calm}, Case{0.55, HeatLevel::warm},
                 Case{0.7999, HeatLevel::warm}, Case{0.80, HeatLevel::hot}, Case{1.5, HeatLevel::hot},
                 Case{kNaN, HeatLevel::hot}})
    EXPECT_EQ(heatLevelAtPosition(c.position), c.level) << c.position;

  for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
    const Theme::Colors& colors = Theme::colors(scheme);
    // The opacity of 0.4 makes the colour easy to tell from a theme colour and shows that a calm
    // number keeps the caller's colour whole, opacity included.
    Color given = Color::sRGB(0.1, 0.2, 0.3, 0.4);
    EXPECT_EQ(numberColor(0.3, given, scheme), given);
    EXPECT_EQ(numberColor(0.6, given, scheme), colors.warm);
    EXPECT_EQ(numberColor(0.8, given, scheme), colors.hot);
    // An unreadable position is coloured hot in both schemes, in line with the level NaN gets
    // above.
    EXPECT_EQ(numberColor(kNaN, given, scheme), colors.hot);
  }
}

}  // namespace
}  // namespace vorbel
