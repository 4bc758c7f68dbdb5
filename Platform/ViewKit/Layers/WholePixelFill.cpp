#include "Platform/ViewKit/Layers/WholePixelFill.h"

#include "Platform/ViewKit/Internal/PaintBandRows.h"

#include <QPainter>

#include <algorithm>

namespace vorbel {

void fillWholePixels(QPainter& painter, const QRectF& r, const QColor& color, ClipShape clip) {
  const bool aliases = clip == ClipShape::rectangles && painter.testRenderHint(QPainter::Antialiasing);
  if (!aliases) {
    painter.fillRect(r, color);
    return;
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  // The aliased fill hands Qt's blending all its rows at once, one span each, and Qt hands 96
  // spans or more to its thread pool: a tall rectangle is filled a small area's rows at a time.
  const QTransform& t = painter.deviceTransform();
  const QRectF device = t.mapRect(r);
  const int top = qRound(device.top()), bottom = qRound(device.bottom());
  if (bottom - top <= kSmallPaintAreaSide || t.m22() == 0) {
    painter.fillRect(r, color);
  } else {
    const auto y = [&](int row) { return (row - t.dy()) / t.m22(); };
    for (int row = top; row < bottom; row += kSmallPaintAreaSide) {
      const int end = std::min(bottom, row + kSmallPaintAreaSide);
      painter.fillRect(QRectF(QPointF(r.left(), y(row)), QPointF(r.right(), y(end))).normalized(), color);
    }
  }
  painter.setRenderHint(QPainter::Antialiasing);
}

}  // namespace vorbel
