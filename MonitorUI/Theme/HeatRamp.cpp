/*
 * Turns heat positions into colours and levels, and converts between OKLCH and RGB. A ramp colour
 * is interpolated in OKLCH, then taken through Oklab, LMS, linear sRGB and XYZ to linear Display
 * P3, where it is clamped and gamma-encoded. The oklch function walks the other way from linear
 * sRGB. Number colours and levels bypass the ramp and compare with two band limits.
 */
#include "MonitorUI/Theme/HeatRamp.h"

#include "MonitorUI/Theme/ThemeColors.h"
#include "ZidedezUzar/Board/HeatBand.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorbel {
namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 operator*(const Mat3& m, const Vec3& v) {
  Vec3 out{};
  for (int i = 0; i < 3; ++i) out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return out;
}

// The Oklab reference matrices.
constexpr Mat3 kOklabToLMS{{{1, 0.3963377774, 0.2158037573},
                            {1, -0.1055613458, -0.0638541728},
                            {1, -0.0894841775, -1.2914855480}}};
// Expects LMS values after cubing; the matrix above yields their cube roots.
constexpr Mat3 kLMSToLinearSRGB{{{4.0767416621, -3.3077115913, 0.2309699292},
                                 {-1.2684380046, 2.6097574011, -0.3413193965},
                                 {-0.0041960863, -0.7034186147, 1.7076147010}}};
constexpr Mat3 kLinearSRGBToLMS{{{0.4122214708, 0.5363325363, 0.0514459929},
                                 {0.2119034982, 0.6806995451, 0.1073969566},
                                 {0.0883024619, 0.2817188376, 0.6299787005}}};
constexpr Mat3 kLMSToOklab{{{0.2104542553, 0.7936177850, -0.0040720468},
                            {1.9779984951, -2.4285922050, 0.4505937099},
                            {0.0259040371, 0.7827717662, -0.8086757660}}};
// sRGB and Display P3 primaries against CIE XYZ, both with the D65 white point.
constexpr Mat3 kLinearSRGBToXYZ{{{0.4123907993, 0.3575843394, 0.1804807884},
                                 {0.2126390059, 0.7151686788, 0.0721923154},
                                 {0.0193308187, 0.1191947798, 0.9505321522}}};
constexpr Mat3 kXYZToLinearSRGB{{{3.2409699419045226, -1.537383177570094, -0.4986107602930034},
                                 {-0.9692436362808796, 1.8759675015077202, 0.04155505740717559},
                                 {0.05563007969699366, -0.20397695888897652, 1.0569715142428786}}};
constexpr Mat3 kXYZToLinearP3{{{2.493496911941425, -0.9313836179191239, -0.40271078445071684},
                               {-0.8294889695615747, 1.7626640603183463, 0.023624685841943577},
                               {0.03584583024378447, -0.07617238926804182, 0.9568845240076872}}};
constexpr Mat3 kLinearP3ToXYZ{{{0.4865709486482162, 0.26566769316909306, 0.1982172852343625},
                               {0.2289745640697488, 0.6917385218365064, 0.079286914093745},
                               {0.0, 0.04511338185890264, 1.043944368900976}}};

// The linear branch also takes zero and negative input, so pow does not get a negative base.
double encode(double v) { return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055; }
double decode(double v) {
  // Works on the magnitude and restores the sign, so decode(-0.5) is about -0.214 and not NaN.
  double a = std::fabs(v);
  return std::copysign(a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4), v);
}

}  // namespace

OKLCH heatRampStop(double position) {
  // NaN is tested first because clamp would pass it through into the interpolation.
  double p = std::isnan(position) ? 0 : std::clamp(position, 0.0, 1.0);
  if (p <= 0) return kHeatRampStops[0].color;
  // Ends at the first stop at or above p, with i - 1 as its lower neighbour. For p = 0.5 that is i
  // = 3: t = 0.05 / 0.11, about 0.45, and the hue is about 134.5.
  std::size_t i = 1;
  while (i < kHeatRampStops.size() - 1 && p > kHeatRampStops[i].position) ++i;
  const HeatRampStop& lo = kHeatRampStops[i - 1];
  const HeatRampStop& hi = kHeatRampStops[i];
  // Stays within 0...1 because the stops begin at position 0 and end at 1.
  double t = (p - lo.position) / (hi.position - lo.position);
  // Hues mix as plain numbers, which works because the table falls from 245 to 20 without crossing
  // 0.
  auto mix = [t](double a, double b) { return a + t * (b - a); };
  return {mix(lo.color.lightness, hi.color.lightness), mix(lo.color.chroma, hi.color.chroma),
          mix(lo.color.hue, hi.color.hue)};
}

Color heatRamp(double position) { return displayP3(heatRampStop(position)); }

std::array<double, 3> oklchColor(double lightness, double chroma, double hue) {
  double radians = hue * std::numbers::pi / 180;
  Vec3 lms = kOklabToLMS * Vec3{lightness, chroma * std::cos(radians), chroma * std::sin(radians)};
  for (double& c : lms) c = c * c * c;
  Vec3 p3 = kXYZToLinearP3 * (kLinearSRGBToXYZ * (kLMSToLinearSRGB * lms));
  // Chroma beyond the P3 gamut gives components outside 0...1, so each is clamped before encoding.
  for (double& c : p3) c = encode(std::clamp(c, 0.0, 1.0));
  return p3;
}

Color displayP3(const OKLCH& c) {
  auto [r, g, b] = oklchColor(c.lightness, c.chroma, c.hue);
  return Color::displayP3(r, g, b);
}

OKLCH oklch(const Color& color) {
  Vec3 linear{decode(color.red), decode(color.green), decode(color.blue)};
  // Saturated P3 colours can leave the 0...1 range of linear sRGB here; they are kept unclamped.
  if (color.space == ColorSpace::displayP3) linear = kXYZToLinearSRGB * (kLinearP3ToXYZ * linear);
  Vec3 lms = kLinearSRGBToLMS * linear;
  // Unlike pow with a fractional exponent, cbrt accepts negative values.
  for (double& c : lms) c = std::cbrt(c);
  Vec3 lab = kLMSToOklab * lms;
  double hue = std::atan2(lab[2], lab[1]) * 180 / std::numbers::pi;
  // atan2 covers -180 to 180 degrees, so a negative hue such as -30 becomes 330.
  return {lab[0], std::hypot(lab[1], lab[2]), hue < 0 ? hue + 360 : hue};
}

Color numberColor(double heat, const Color& calm, ColorScheme scheme) {
  // NaN fails both less-than tests and falls through to hot; reversing a comparison would change
  // that.
  if (heat < HeatBand::calmCeiling) return calm;
  const Theme::Colors& colors = Theme::colors(scheme);
  return heat < HeatBand::warmCeiling ? colors.warm : colors.hot;
}

// Uses the same limits as numberColor, so a figure's colour and its level agree.
HeatLevel heatLevelAtPosition(double position) {
  if (position < HeatBand::calmCeiling) return HeatLevel::calm;
  return position < HeatBand::warmCeiling ? HeatLevel::warm : HeatLevel::hot;
}

Color Theme::appSegment(double hue) { return displayP3({0.66, 0.11, hue}); }

}  // namespace vorbel
