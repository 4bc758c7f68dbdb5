#pragma once
// Inside the view kit: conversions to QtGui's painting types and the context nodes draw with.
#include "Platform/ViewKit/Color.h"
#include "Platform/ViewKit/Environment.h"
#include "Platform/ViewKit/Path.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <optional>

namespace vorbel {

struct Node;
struct BackdropPass;
struct DrawContext {
  QPainter* painter = nullptr;
  double scale = 1;  // device pixels per point, for layers drawn off to the side
  std::optional<Rect> dirty = std::nullopt;  // only this area is being redrawn
  const Node* focused = nullptr;             // has the keyboard focus
  bool ringsFocus = true;                    // the focused view wears the focus ring
  // The drawing is made again and again (a window): views may keep pictures of what they draw
  // and copy them. Off for a picture drawn once, which is drawn directly.
  bool keepsPictures = false;
  // The window's pass, which keeps what lies beneath moving layer hosts (KeptBackdrops.h).
  BackdropPass* backdrop = nullptr;
};

// Semantic colours take their look in `scheme`.
QColor toQColor(const Color& color, ColorScheme scheme = ColorScheme::light);
QPainterPath toQPainterPath(const Path& path, FillRule rule = FillRule::nonZero);
// A brush for a style over a shape's bounds; the foreground style and semantic colours resolve
// in the environment.
QBrush toQBrush(const ShapeStyle& style, const Rect& bounds, const EnvironmentValues& env);
QBrush toQBrush(const Shading& shading, ColorScheme scheme);
QPen toQPen(const StrokeStyle& stroke, const QBrush& brush);
// How far a stroke's paint can lie from its path, in the path's units, before antialiasing:
// half the width (a hairline counts as one), out to a miter's limit or a square cap's corner.
double strokeReach(const StrokeStyle& stroke);

// How much of a layer is made: only what the painter can show (inside its clip and its device),
// or all of it, for a layer whose pixels spread beyond their place (a blur, a shadow).
enum class LayerExtent { visible, whole };

// Draws `paint` into a transparent layer covering `bounds` (points, in the painter's current
// coordinates) and returns it; the layer keeps the painter's transform.
QImage paintLayer(QPainter& painter, const Rect& bounds, double scale, const std::function<void(QPainter&)>& paint,
                  LayerExtent extent = LayerExtent::visible);
// Draws a layer made by paintLayer back where it came from.
void drawLayer(QPainter& painter, const QImage& layer, const Rect& bounds);
// Draws device pixels with their top left corner at `offset` on the device.
void drawLayer(QPainter& painter, const QImage& pixels, QPoint offset);

}  // namespace vorbel
