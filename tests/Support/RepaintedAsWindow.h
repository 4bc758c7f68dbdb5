#pragma once
// How a window repaints what a view graph damaged: the area grown to whole device pixels,
// cleared and drawn again on the kept picture.
#include "Platform/ViewKit/ViewGraph.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRectF>

namespace vorbel::testing {

// Repaints `damage` (in points) of `graph` on `kept`, drawn at `scale` device pixels a point;
// returns the device pixels repainted.
inline QRect repaintAsWindow(QImage& kept, const ViewGraph& graph, const Rect& damage, double scale) {
  const QRect pixels =
      QRectF(damage.minX() * scale, damage.minY() * scale, damage.width() * scale, damage.height() * scale).toAlignedRect();
  QPainter p(&kept);
  p.setClipRect(pixels);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(pixels, Qt::transparent);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.scale(scale, scale);
  graph.draw(p, Rect{{pixels.x() / scale, pixels.y() / scale}, {pixels.width() / scale, pixels.height() / scale}});
  return pixels;
}

// `graph` drawn whole at one device pixel a point on a picture of `size` filled with `background`.
inline QImage drawnWhole(const ViewGraph& graph, Size size, QColor background = Qt::transparent) {
  QImage window(int(size.width), int(size.height), QImage::Format_ARGB32_Premultiplied);
  window.fill(background);
  QPainter painter(&window);
  graph.draw(painter);
  return window;
}

}  // namespace vorbel::testing
