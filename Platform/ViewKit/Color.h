#pragma once
// Colours (sRGB or Display P3, with opacity), gradients and the styles shapes and text are
// painted with. Display P3 colours are converted to sRGB when painted.
#include "Platform/ViewKit/Geometry.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace vorbel {

enum class ColorSpace { sRGB, displayP3 };
enum class ColorScheme { light, dark };

// Colours of the desktop's appearance, resolved per colour scheme when painted.
enum class SemanticColor {
  none,
  label,             // primary text
  secondaryLabel,
  tertiaryLabel,
  quaternaryLabel,
  separator,
  accent,
  controlBackground,
  windowBackground,
};

struct Color {
  ColorSpace space = ColorSpace::sRGB;
  double red = 0;
  double green = 0;
  double blue = 0;
  double opacity = 1;
  SemanticColor semantic = SemanticColor::none;  // when set, the components are the light look
  bool operator==(const Color&) const = default;

  static Color label() { return semanticColor(SemanticColor::label); }
  static Color secondaryLabel() { return semanticColor(SemanticColor::secondaryLabel); }
  static Color tertiaryLabel() { return semanticColor(SemanticColor::tertiaryLabel); }
  static Color quaternaryLabel() { return semanticColor(SemanticColor::quaternaryLabel); }
  static Color separator() { return semanticColor(SemanticColor::separator); }
  static Color accent() { return semanticColor(SemanticColor::accent); }
  static Color controlBackground() { return semanticColor(SemanticColor::controlBackground); }
  static Color windowBackground() { return semanticColor(SemanticColor::windowBackground); }
  static Color semanticColor(SemanticColor which, ColorScheme scheme = ColorScheme::light);
  // The colour as painted in `scheme`: a semantic colour takes that scheme's look (keeping any
  // opacity applied to it); any other colour is itself.
  Color resolved(ColorScheme scheme) const;

  static Color sRGB(double r, double g, double b, double opacity = 1) {
    return {ColorSpace::sRGB, r, g, b, opacity};
  }
  static Color displayP3(double r, double g, double b, double opacity = 1) {
    return {ColorSpace::displayP3, r, g, b, opacity};
  }
  static Color gray(double white, double opacity = 1) { return sRGB(white, white, white, opacity); }
  static Color clear() { return sRGB(0, 0, 0, 0); }
  static Color black() { return sRGB(0, 0, 0); }
  static Color white() { return sRGB(1, 1, 1); }

  // The same colour with its opacity multiplied by `factor`.
  Color withOpacity(double factor) const {
    Color c = *this;
    c.opacity *= factor;
    return c;
  }
  // The colour in sRGB components (gamut-clipped); opacity unchanged.
  Color toSRGB() const;
  // How many Display P3 colours toSRGB has converted so far, found among the kept ones or not.
  static std::uint64_t displayP3Conversions();
};

struct GradientStop {
  Color color;
  double location = 0;
  bool operator==(const GradientStop&) const = default;
};

struct Gradient {
  std::vector<GradientStop> stops;
  bool operator==(const Gradient&) const = default;
  // Colours spread evenly from 0 to 1.
  static Gradient evenly(const std::vector<Color>& colors);
};

// A gradient along the line between two points given in the painted shape's unit square.
struct LinearGradient {
  Gradient gradient;
  UnitPoint startPoint = UnitPoint::top();
  UnitPoint endPoint = UnitPoint::bottom();
  bool operator==(const LinearGradient&) const = default;
};

// The foreground style of the environment (the primary colour unless a view sets another).
struct ForegroundStyle {
  bool operator==(const ForegroundStyle&) const = default;
};

// How a shape or text is painted.
struct ShapeStyle {
  std::variant<ForegroundStyle, Color, LinearGradient> value;
  bool operator==(const ShapeStyle&) const = default;
  ShapeStyle() = default;
  ShapeStyle(ForegroundStyle s) : value(s) {}
  ShapeStyle(Color c) : value(c) {}
  ShapeStyle(LinearGradient g) : value(std::move(g)) {}
  static ShapeStyle foreground() { return ShapeStyle(ForegroundStyle{}); }
};

// How a canvas path is painted: a colour, or a linear gradient between two canvas points.
struct Shading {
  struct Linear {
    Gradient gradient;
    Point startPoint;
    Point endPoint;
    bool operator==(const Linear&) const = default;
  };
  std::variant<Color, Linear> value;
  bool operator==(const Shading&) const = default;
  Shading(Color c) : value(c) {}
  static Shading color(Color c) { return Shading(c); }
  static Shading linearGradient(Gradient g, Point start, Point end) {
    Shading s(Color::clear());
    s.value = Linear{std::move(g), start, end};
    return s;
  }
};

}  // namespace vorbel
