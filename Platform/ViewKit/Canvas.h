#pragma once
// Immediate-mode drawing into a view of the size it is given. The context is a value: a copy
// carries its own transform, clip and opacity, so changes to a copy leave the original alone.
#include "Platform/ViewKit/Color.h"
#include "Platform/ViewKit/Path.h"
#include "Platform/ViewKit/View.h"

#include <functional>
#include <memory>

class QPainter;

namespace vorbel {

class Text;
class Image;

class GraphicsContext {
 public:
  GraphicsContext(QPainter& painter, const EnvironmentValues& environment);
  ~GraphicsContext();
  GraphicsContext(const GraphicsContext& other);
  GraphicsContext& operator=(const GraphicsContext& other);

  const EnvironmentValues& environment() const;
  double opacity() const;
  void setOpacity(double opacity);  // multiplies into everything drawn after

  void translateBy(double x, double y);
  void scaleBy(double x, double y);
  void rotate(Angle angle);
  // Intersects the clip with the path's inside.
  void clip(const Path& path, FillRule rule = FillRule::nonZero);

  void fill(const Path& path, const Shading& shading, FillRule rule = FillRule::nonZero);
  void stroke(const Path& path, const Shading& shading, const StrokeStyle& style);
  void stroke(const Path& path, const Shading& shading, double lineWidth = 1);
  // Text on one line at its ideal size, with `anchor` of its box at `point`.
  void draw(const Text& text, Point point, UnitPoint anchor = UnitPoint::center());
  // A symbol at its own size, with `anchor` of its box at `point`.
  void draw(const Image& image, Point point, UnitPoint anchor = UnitPoint::center());
  // A symbol stretched into a rectangle.
  void draw(const Image& image, const Rect& rect);
  // Runs `body` with a copy of this context (so its transforms and clips end with it).
  void drawLayer(const std::function<void(GraphicsContext&)>& body) const;

 private:
  struct State;
  void apply() const;
  QPainter* painter_;
  std::unique_ptr<State> state_;
};

using CanvasRenderer = std::function<void(GraphicsContext&, Size)>;
// A view that calls `renderer` with a context and its size; it takes the space offered.
View Canvas(CanvasRenderer renderer);

namespace detail {
View makeCanvas(CanvasRenderer renderer, std::shared_ptr<const void> deps, const std::type_info& type,
                bool (*same)(const void*, const void*));
}
// A canvas that draws only from `dependsOn` (and its size): equal values skip the redraw.
template <class Deps>
View Canvas(Deps dependsOn, CanvasRenderer renderer) {
  return detail::makeCanvas(std::move(renderer), std::make_shared<const Deps>(std::move(dependsOn)), typeid(Deps),
                            detail::sameValues<Deps>());
}

}  // namespace vorbel
