#pragma once
// The heat scale as the user sees it: a heat position (0 cool ... 1 at or past the hot limit)
// becomes a colour from an eight-stop OKLCH ramp, a three-step number colour, or a heat level.
// Also the OKLCH <-> Display P3 conversion the ramp and the per-app colours use.
#include "Platform/ViewKit/Color.h"
#include "Platform/ViewKit/Environment.h"
#include "ZidedezUzar/Board/HeatLevel.h"

#include <array>

namespace vorbel {

struct OKLCH {
  double lightness = 0;
  double chroma = 0;
  double hue = 0;  // degrees
  bool operator==(const OKLCH&) const = default;
};

struct HeatRampStop {
  double position;
  OKLCH color;
};

// Blue through green and amber to red, in increasing position.
inline constexpr std::array<HeatRampStop, 8> kHeatRampStops{{
    {0.00, {0.70, 0.10, 245}},
    {0.25, {0.76, 0.12, 200}},
    {0.45, {0.80, 0.15, 155}},
    {0.56, {0.84, 0.15, 110}},
    {0.68, {0.82, 0.15, 75}},
    {0.80, {0.75, 0.18, 50}},
    {0.90, {0.70, 0.20, 28}},
    {1.00, {0.66, 0.21, 20}},
}};

// The ramp's OKLCH colour at a position; positions outside [0, 1] (and NaN, taken as 0) are clamped.
OKLCH heatRampStop(double position);
// The ramp colour at a position as an opaque Display P3 colour.
Color heatRamp(double position);

// Gamma-encoded Display P3 components, each clamped into 0...1.
std::array<double, 3> oklchColor(double lightness, double chroma, double hue);
// The same as an opaque Display P3 colour.
Color displayP3(const OKLCH& color);
// A colour (sRGB or Display P3) in OKLCH; opacity is not carried.
OKLCH oklch(const Color& color);

// The colour a number is drawn in: `calm` below 0.55, the warm colour below 0.8, else the hot
// colour (NaN is hot). Warm and hot are those of `scheme`.
Color numberColor(double heat, const Color& calm, ColorScheme scheme);
// calm below 0.55, warm below 0.8, else hot (NaN is hot).
HeatLevel heatLevelAtPosition(double position);

namespace Theme {
// The colour of one app's segment in per-app bars: OKLCH lightness 0.66, chroma 0.11, the app's hue.
Color appSegment(double hue);
}  // namespace Theme

}  // namespace vorbel
