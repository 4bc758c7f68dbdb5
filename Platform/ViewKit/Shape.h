#pragma once
// Shapes: outlines that fill the space they are offered. A shape is also a view (filled with
// the foreground style); fill, stroke and strokeBorder paint it explicitly, and clipShape and
// background(_:in:) take it as an outline.
#include "Platform/ViewKit/Path.h"
#include "Platform/ViewKit/View.h"

#include <cstdint>
#include <memory>
#include <typeinfo>

namespace vorbel {

namespace detail {
class ShapeBase {
 public:
  virtual ~ShapeBase() = default;
  virtual Path path(const Rect& rect) const = 0;
  virtual bool equals(const ShapeBase& other) const = 0;  // same dynamic type guaranteed
  virtual const std::type_info& type() const = 0;
};
template <class T>
class ShapeOf final : public ShapeBase {
 public:
  explicit ShapeOf(T v) : value_(std::move(v)) {}
  Path path(const Rect& rect) const override { return value_.path(rect); }
  bool equals(const ShapeBase& other) const override {
    if constexpr (std::equality_comparable<T>) {
      return value_ == static_cast<const ShapeOf&>(other).value_;
    } else {
      return false;
    }
  }
  const std::type_info& type() const override { return typeid(T); }

 private:
  T value_;
};
}  // namespace detail

template <class T>
concept ShapeValue = requires(const T& t, const Rect& r) {
  { t.path(r) } -> std::convertible_to<Path>;
};

class Shape : public View {
 public:
  // Any value with `Path path(const Rect&) const` (and operator== to skip redraws).
  template <ShapeValue T>
  Shape(T value) : Shape(std::shared_ptr<const detail::ShapeBase>(std::make_shared<detail::ShapeOf<T>>(std::move(value)))) {}
  explicit Shape(std::shared_ptr<const detail::ShapeBase> geometry);

  Path path(const Rect& rect) const { return geometry_->path(rect); }
  bool sameShape(const Shape& other) const;
  const std::shared_ptr<const detail::ShapeBase>& geometry() const { return geometry_; }

  View fill(ShapeStyle style = ShapeStyle::foreground(), FillRule rule = FillRule::nonZero) const;
  View stroke(ShapeStyle style, StrokeStyle stroke) const;
  View stroke(ShapeStyle style, double lineWidth = 1) const;
  // A stroke drawn inside the outline: the shape inset by half the width, then stroked.
  View strokeBorder(ShapeStyle style, StrokeStyle stroke) const;
  View strokeBorder(ShapeStyle style, double lineWidth = 1) const;
  // The shape drawn in a rectangle inset by `amount` on every side.
  Shape inset(double amount) const;

 private:
  std::shared_ptr<const detail::ShapeBase> geometry_;
};

Shape Rectangle();
Shape RoundedRectangle(double cornerRadius, RoundedCornerStyle style = RoundedCornerStyle::continuous);
Shape UnevenRoundedRectangle(CornerRadii radii, RoundedCornerStyle style = RoundedCornerStyle::continuous);
Shape Capsule(RoundedCornerStyle style = RoundedCornerStyle::circular);
Shape Circle();
Shape Ellipse();
// A fixed path, drawn where it is in the view's coordinates.
Shape PathShape(Path path);

// How often shapes drawn band by band have tested a band against their outline so far (main
// thread): a band repainted again is answered from what the shape remembers.
std::uint64_t shapeOutlineTests();
// How often views clipped to a shape have rasterized its mask so far (main thread): a window
// keeps a clip's mask while its frame stays.
std::uint64_t clipMasksPainted();

}  // namespace vorbel
