#pragma once
// Immediate-mode drawing into a view of the size it is given. The context is a value: a copy
// carries its own transform, clip and opacity, so changes to a copy leave the original alone.
#include "Platform/ViewKit/Color.h"
#include "Platform/ViewKit/Path.h"
#include "Platform/ViewKit/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace vorbel {

class Text;
class Image;

// How what is drawn meets what lies beneath it.
enum class BlendMode {
  normal,          // over it
  destinationOut,  // takes it away, as much as the drawing covers and is opaque
};

class GraphicsContext {
 public:
  GraphicsContext(QPainter& painter, const EnvironmentValues& environment);
  // The same, noting in `drewText` (when given) whether it or a copy drew text or a symbol.
  GraphicsContext(QPainter& painter, const EnvironmentValues& environment, bool* drewText);
  ~GraphicsContext();
  GraphicsContext(const GraphicsContext& other);
  GraphicsContext& operator=(const GraphicsContext& other);

  const EnvironmentValues& environment() const;
  double opacity() const;
  void setOpacity(double opacity);  // multiplies into everything drawn after
  void setBlendMode(BlendMode mode);  // for everything drawn after

  void translateBy(double x, double y);
  void scaleBy(double x, double y);
  void rotate(Angle angle);
  // Intersects the clip with the path's inside.
  void clip(const Path& path, FillRule rule = FillRule::nonZero);

  void fill(const Path& path, const Shading& shading, FillRule rule = FillRule::nonZero);
  void stroke(const Path& path, const Shading& shading, const StrokeStyle& style);
  void stroke(const Path& path, const Shading& shading, double lineWidth = 1);
  // Fills `area`, then strokes `lines` over it, under one setting of the clip: Qt works a clip
  // of intersected paths out each time it is set (a chart's hatched band between two lines).
  void fillAndStroke(const Path& area, const Shading& fillShading, const Path& lines, const Shading& strokeShading,
                     const StrokeStyle& style);
  // Text on one line at its ideal size, with `anchor` of its box at `point`.
  void draw(const Text& text, Point point, UnitPoint anchor = UnitPoint::center());
  // The same for a text that stays as it is while what lies beneath it changes (a chart's guide
  // label over the plot sliding beneath it): drawn a few times at one place in one colour, it is
  // blended from tables read from Qt for it, with the pixels Qt would draw.
  void drawStill(const Text& text, Point point, UnitPoint anchor = UnitPoint::center());
  // A symbol at its own size, with `anchor` of its box at `point`.
  void draw(const Image& image, Point point, UnitPoint anchor = UnitPoint::center());
  // A symbol stretched into a rectangle.
  void draw(const Image& image, const Rect& rect);
  // Runs `body` with a copy of this context (so its transforms and clips end with it).
  void drawLayer(const std::function<void(GraphicsContext&)>& body) const;
  // Runs `body` with a copy of this context that draws into a transparent layer over `bounds`
  // (in this context's coordinates; nothing shows outside them), then puts the layer here with
  // this context's opacity and blend mode: blend modes in the layer act on its pixels alone.
  void drawTransparencyLayer(const Rect& bounds, const std::function<void(GraphicsContext&)>& body) const;
  // The bounds of the part being drawn now, in this context's coordinates (a window repaints a
  // band, a kept picture its stale part): drawing wholly outside it can be left out. None when
  // nothing bounds it.
  std::optional<Rect> drawnBounds() const;

 private:
  struct State;
  void apply() const;
  // Whether ink within `ink` (this context's coordinates) can land on a pixel of the part being
  // drawn, antialiased edges included.
  bool mayShow(const Rect& ink) const;
  void drawText(const Text& text, Point point, UnitPoint anchor, bool still);
  // Paint with the painter set up by apply().
  void fillApplied(const Path& path, const Shading& shading, FillRule rule);
  void strokeApplied(const Path& path, const Shading& shading, const StrokeStyle& style);
  QPainter* painter_;
  std::unique_ptr<State> state_;
};

using CanvasRenderer = std::function<void(GraphicsContext&, Size)>;
// A view that calls `renderer` with a context and its size; it takes the space offered.
//
// In a window (ViewGraph::setKeepsPictures) a canvas keeps what it drew as a picture at the
// device's resolution for as long as it stays the same view, and a repaint around it copies the
// picture: a chart's path is rasterized once, not at every frame of a figure beside it and for
// every band of a repaint. A canvas that draws text or symbols keeps none (a transparent
// picture would lose the text's subpixel smoothing) and draws directly.
View Canvas(CanvasRenderer renderer);

// How many texts canvases have laid out so far: a canvas that draws the same text again (band
// by band, frame after frame) lays it out once.
std::uint64_t canvasTextsLaidOut();

// The part of a canvas of `size` (in its own points) that draws differently for `now` than for
// `before`; none when all of it may.
template <class Deps>
using CanvasChange = std::function<std::optional<Rect>(const Deps& before, const Deps& now, Size size)>;

namespace detail {
using ErasedCanvasChange = std::function<std::optional<Rect>(const void*, const void*, Size)>;
View makeCanvas(CanvasRenderer renderer, std::shared_ptr<const void> deps, const std::type_info& type,
                bool (*same)(const void*, const void*), ErasedCanvasChange change = {});
}
// A canvas that draws only from `dependsOn` (and its size): equal values skip the redraw.
// With `change`, new values redraw (and damage) only the part it names: a chart whose newest
// point moved draws that point's columns again, not the whole chart.
template <class Deps>
View Canvas(Deps dependsOn, CanvasRenderer renderer, CanvasChange<Deps> change = {}) {
  detail::ErasedCanvasChange erased;
  if (change)
    erased = [change = std::move(change)](const void* before, const void* now, Size size) {
      return change(*static_cast<const Deps*>(before), *static_cast<const Deps*>(now), size);
    };
  return detail::makeCanvas(std::move(renderer), std::make_shared<const Deps>(std::move(dependsOn)), typeid(Deps),
                            detail::sameValues<Deps>(), std::move(erased));
}

}  // namespace vorbel
