#pragma once
// Linear interpolation of the values that animate: numbers, points, sizes, rectangles, angles
// and colours. A fraction outside 0...1 extrapolates (springs overshoot their target).
#include "Platform/ViewKit/Color.h"
#include "Platform/ViewKit/Geometry.h"

namespace vorbel {

inline double interpolate(double a, double b, double f) { return a + (b - a) * f; }
inline Point interpolate(Point a, Point b, double f) { return {interpolate(a.x, b.x, f), interpolate(a.y, b.y, f)}; }
inline Size interpolate(Size a, Size b, double f) {
  return {interpolate(a.width, b.width, f), interpolate(a.height, b.height, f)};
}
inline Rect interpolate(const Rect& a, const Rect& b, double f) {
  return {interpolate(a.origin, b.origin, f), interpolate(a.size, b.size, f)};
}
inline Angle interpolate(Angle a, Angle b, double f) { return {interpolate(a.radians, b.radians, f)}; }
// Colours blend in sRGB components; components stay within 0...1 even when a spring overshoots.
Color interpolate(const Color& a, const Color& b, double f);

template <class T>
concept Interpolatable = requires(const T& a, const T& b, double f) {
  { interpolate(a, b, f) } -> std::convertible_to<T>;
};

}  // namespace vorbel
