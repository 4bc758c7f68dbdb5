#include "Platform/ViewKit/Layers/WholePixelFill.h"

#include <QPaintEngine>
#include <QPainter>

#include <cmath>

namespace vorbel {
namespace {

// Exact, not near: the rasterizer takes an edge a hair short of a pixel's side as covering it
// in part.
bool onExactPixels(const QPainter& painter, const QRectF& r) {
  if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster) return false;
  const QTransform& t = painter.deviceTransform();
  if (t.type() > QTransform::TxScale) return false;
  const QRectF device = t.mapRect(r);
  const auto whole = [](double v) { return v == std::round(v); };
  return whole(device.left()) && whole(device.top()) && whole(device.right()) && whole(device.bottom());
}

}  // namespace

void fillWholePixels(QPainter& painter, const QRectF& r, const QColor& color, ClipShape clip) {
  const bool aliases = clip == ClipShape::rectangles && painter.testRenderHint(QPainter::Antialiasing);
  if (aliases) painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(r, color);
  if (aliases) painter.setRenderHint(QPainter::Antialiasing);
}

void fillRectangle(QPainter& painter, const QRectF& r, const QColor& color, ClipShape clip) {
  if (onExactPixels(painter, r)) {
    fillWholePixels(painter, r, color, clip);
  } else {
    painter.fillRect(r, color);
  }
}

}  // namespace vorbel
