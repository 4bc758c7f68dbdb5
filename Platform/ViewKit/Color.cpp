#include "Platform/ViewKit/Color.h"

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {

// Both spaces share the sRGB transfer curve; only the primaries differ.
double toLinear(double v) {
  double a = std::fabs(v);
  double l = a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4);
  return std::copysign(l, v);
}
double fromLinear(double v) {
  double a = std::fabs(v);
  double e = a <= 0.0031308 ? a * 12.92 : 1.055 * std::pow(a, 1 / 2.4) - 0.055;
  return std::copysign(e, v);
}

}  // namespace

Color Color::toSRGB() const {
  if (space == ColorSpace::sRGB) return *this;
  double r = toLinear(red), g = toLinear(green), b = toLinear(blue);
  // Display P3 -> XYZ (D65) -> linear sRGB, folded into one matrix.
  double sr = 1.2249401 * r - 0.2249404 * g + 0.0000001 * b;
  double sg = -0.0420569 * r + 1.0420571 * g - 0.0000001 * b;
  double sb = -0.0196376 * r - 0.0786361 * g + 1.0982735 * b;
  auto enc = [](double v) { return std::clamp(fromLinear(v), 0.0, 1.0); };
  return sRGB(enc(sr), enc(sg), enc(sb), opacity);
}

Gradient Gradient::evenly(const std::vector<Color>& colors) {
  Gradient g;
  for (size_t i = 0; i < colors.size(); ++i) {
    double t = colors.size() == 1 ? 0 : double(i) / double(colors.size() - 1);
    g.stops.push_back({colors[i], t});
  }
  return g;
}

}  // namespace vorbel
