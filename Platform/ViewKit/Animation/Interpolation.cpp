/*
 * Blends colours component by component, opacity included.
 */
#include "Platform/ViewKit/Animation/Interpolation.h"

#include <algorithm>

namespace vorbel {

Color interpolate(const Color& a, const Color& b, double f) {
  Color x = a.toSRGB(), y = b.toSRGB();
  // From 0.2 to 0.9 at fraction 1.2 gives 1.04, held to 1.
  auto mix = [f](double p, double q) { return std::clamp(interpolate(p, q, f), 0.0, 1.0); };
  return Color::sRGB(mix(x.red, y.red), mix(x.green, y.green), mix(x.blue, y.blue), mix(x.opacity, y.opacity));
}

}  // namespace vorbel
