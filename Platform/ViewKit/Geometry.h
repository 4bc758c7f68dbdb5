#pragma once
// Points, sizes and rectangles in points (doubles), and the size a parent proposes to a child.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace vorbel {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

enum class Axis { horizontal, vertical };
enum class AxisSet { none = 0, horizontal = 1, vertical = 2, both = 3 };
inline bool contains(AxisSet set, Axis axis) { return int(set) & (axis == Axis::horizontal ? 1 : 2); }

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
  double along(Axis axis) const { return axis == Axis::horizontal ? width : height; }
};

struct Rect {
  Point origin;
  Size size;
  bool operator==(const Rect&) const = default;

  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  Rect insetBy(double dx, double dy) const {
    return {{origin.x + dx, origin.y + dy}, {size.width - 2 * dx, size.height - 2 * dy}};
  }
  Rect offsetBy(double dx, double dy) const { return {{origin.x + dx, origin.y + dy}, size}; }
  Rect unionWith(const Rect& other) const;
  // The overlap of two rectangles that intersect.
  Rect intersectionWith(const Rect& other) const;
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  bool intersects(const Rect& o) const {
    return minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() && o.minY() < maxY();
  }
  // Edges moved to the nearest device pixel at `scale` pixels per point, as the platform
  // places views, so that fills and text land on whole pixel rows; nothing with a size
  // snaps to less than one pixel.
  Rect snappedToPixels(double scale) const;
};

inline Rect Rect::snappedToPixels(double scale) const {
  if (!(scale > 0) || !std::isfinite(scale)) return *this;
  auto snap = [scale](double v) { return std::isfinite(v) ? std::round(v * scale) / scale : v; };
  // Each edge moves on its own. A positive extent that would shrink to nothing (a hairline
  // at a half pixel) keeps the one pixel holding its middle instead, so it always shows.
  auto span = [&](double low, double high) -> std::pair<double, double> {
    const double start = snap(low), length = std::max(0.0, snap(high) - start);
    if (length > 0 || !(high > low)) return {start, length};
    return {std::floor((low + high) / 2 * scale) / scale, 1 / scale};
  };
  const auto [x0, width] = span(minX(), maxX());
  const auto [y0, height] = span(minY(), maxY());
  return {{x0, y0}, {width, height}};
}

inline Rect Rect::unionWith(const Rect& o) const {
  double x0 = std::fmin(minX(), o.minX()), y0 = std::fmin(minY(), o.minY());
  double x1 = std::fmax(maxX(), o.maxX()), y1 = std::fmax(maxY(), o.maxY());
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}

inline Rect Rect::intersectionWith(const Rect& o) const {
  double x0 = std::fmax(minX(), o.minX()), y0 = std::fmax(minY(), o.minY());
  double x1 = std::fmin(maxX(), o.maxX()), y1 = std::fmin(maxY(), o.maxY());
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}

// A point in a rectangle's unit square: (0, 0) top leading, (1, 1) bottom trailing.
struct UnitPoint {
  double x = 0.5;
  double y = 0.5;
  bool operator==(const UnitPoint&) const = default;

  static constexpr UnitPoint zero() { return {0, 0}; }
  static constexpr UnitPoint center() { return {0.5, 0.5}; }
  static constexpr UnitPoint top() { return {0.5, 0}; }
  static constexpr UnitPoint bottom() { return {0.5, 1}; }
  static constexpr UnitPoint leading() { return {0, 0.5}; }
  static constexpr UnitPoint trailing() { return {1, 0.5}; }
  static constexpr UnitPoint topLeading() { return {0, 0}; }
  static constexpr UnitPoint topTrailing() { return {1, 0}; }
  static constexpr UnitPoint bottomLeading() { return {0, 1}; }
  static constexpr UnitPoint bottomTrailing() { return {1, 1}; }

  Point in(const Rect& r) const { return {r.minX() + x * r.width(), r.minY() + y * r.height()}; }
};

struct Angle {
  double radians = 0;
  bool operator==(const Angle&) const = default;
  static Angle degrees(double d) { return {d * M_PI / 180.0}; }
  static Angle fromRadians(double r) { return {r}; }
  double degreesValue() const { return radians * 180.0 / M_PI; }
};

struct EdgeInsets {
  double top = 0;
  double leading = 0;
  double bottom = 0;
  double trailing = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// Sets of edges for padding: Edge::top | Edge::bottom, Edge::horizontal, Edge::all.
enum class Edge : unsigned {
  top = 1,
  leading = 2,
  bottom = 4,
  trailing = 8,
  horizontal = 2 | 8,
  vertical = 1 | 4,
  all = 15,
};
constexpr Edge operator|(Edge a, Edge b) {
  return static_cast<Edge>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool contains(Edge set, Edge e) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(e)) == static_cast<unsigned>(e);
}

// What a parent offers a child: each dimension a number (possibly 0 or infinity) or
// unspecified, which asks for the child's ideal size in that dimension.
struct ProposedSize {
  std::optional<double> width;
  std::optional<double> height;
  bool operator==(const ProposedSize&) const = default;

  static ProposedSize unspecified() { return {}; }
  static ProposedSize zero() { return {0.0, 0.0}; }
  static ProposedSize infinity() { return {kInfinity, kInfinity}; }
  ProposedSize(std::optional<double> w = std::nullopt, std::optional<double> h = std::nullopt)
      : width(w), height(h) {}
  ProposedSize(Size s) : width(s.width), height(s.height) {}

  std::optional<double> along(Axis axis) const { return axis == Axis::horizontal ? width : height; }
  // The proposal with unspecified dimensions replaced, as views answering "any size" do.
  Size replacingUnspecified(Size by = {10, 10}) const {
    return {width.value_or(by.width), height.value_or(by.height)};
  }
};

inline ProposedSize proposalAlong(Axis axis, std::optional<double> main, std::optional<double> cross) {
  return axis == Axis::horizontal ? ProposedSize{main, cross} : ProposedSize{cross, main};
}
inline Size sizeAlong(Axis axis, double main, double cross) {
  return axis == Axis::horizontal ? Size{main, cross} : Size{cross, main};
}

}  // namespace vorbel
