#include "Platform/ViewKit/Color.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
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

// Counted for tests, from any thread.
constinit std::atomic<std::uint64_t> displayP3Converted{0};

}  // namespace

std::uint64_t Color::displayP3Conversions() { return displayP3Converted.load(std::memory_order_relaxed); }

Color Color::toSRGB() const {
  if (space == ColorSpace::sRGB) return *this;
  displayP3Converted.fetch_add(1, std::memory_order_relaxed);
  // Every paint converts the same few colours again, at six powers each: the latest are kept,
  // one per slot their components hash to.
  struct Converted {
    std::array<double, 3> from, to;
    bool filled = false;
  };
  thread_local std::array<Converted, 32> converted{};
  const std::array<double, 3> from{red, green, blue};
  std::size_t hash = 0;
  for (double v : from) hash = (hash ^ std::bit_cast<std::uint64_t>(v)) * 0x100000001b3ULL;
  Converted& slot = converted[(hash ^ (hash >> 29)) % converted.size()];
  if (!slot.filled || slot.from != from) {
    double r = toLinear(red), g = toLinear(green), b = toLinear(blue);
    // Display P3 -> XYZ (D65) -> linear sRGB, folded into one matrix.
    double sr = 1.2249401 * r - 0.2249404 * g + 0.0000001 * b;
    double sg = -0.0420569 * r + 1.0420571 * g - 0.0000001 * b;
    double sb = -0.0196376 * r - 0.0786361 * g + 1.0982735 * b;
    auto enc = [](double v) { return std::clamp(fromLinear(v), 0.0, 1.0); };
    slot = {from, {enc(sr), enc(sg), enc(sb)}, true};
  }
  return sRGB(slot.to[0], slot.to[1], slot.to[2], opacity);
}

Color Color::semanticColor(SemanticColor which, ColorScheme scheme) {
  bool dark = scheme == ColorScheme::dark;
  Color c;
  switch (which) {
    case SemanticColor::none: return c;
    case SemanticColor::label: c = dark ? gray(1, 0.85) : gray(0, 0.85); break;
    case SemanticColor::secondaryLabel: c = dark ? gray(1, 0.55) : gray(0, 0.5); break;
    case SemanticColor::tertiaryLabel: c = dark ? gray(1, 0.25) : gray(0, 0.26); break;
    case SemanticColor::quaternaryLabel: c = dark ? gray(1, 0.1) : gray(0, 0.1); break;
    case SemanticColor::separator: c = dark ? gray(1, 0.1) : gray(0, 0.1); break;
    case SemanticColor::accent: c = dark ? sRGB(10 / 255.0, 132 / 255.0, 1) : sRGB(0, 122 / 255.0, 1); break;
    case SemanticColor::controlBackground: c = dark ? gray(30 / 255.0) : gray(1); break;
    case SemanticColor::windowBackground: c = dark ? gray(50 / 255.0) : gray(236 / 255.0); break;
  }
  c.semantic = which;
  return c;
}

Color Color::resolved(ColorScheme scheme) const {
  if (semantic == SemanticColor::none) return *this;
  Color base = semanticColor(semantic, scheme);
  Color light = semanticColor(semantic, ColorScheme::light);
  // Opacity applied to the semantic colour (withOpacity) carries over to the resolved look.
  double applied = light.opacity > 0 ? opacity / light.opacity : opacity;
  Color out = base.withOpacity(applied);
  out.semantic = SemanticColor::none;
  return out;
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
