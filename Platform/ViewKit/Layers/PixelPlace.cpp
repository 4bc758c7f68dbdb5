#include "Platform/ViewKit/Layers/PixelPlace.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <functional>

namespace vorbel {

std::size_t PixelPlace::Fraction::hash() const {
  std::size_t h = 0;
  for (double v : {scaleX, scaleY, x, y, ratio}) h ^= std::hash<double>()(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

PixelPlace PixelPlace::of(const QPainter& painter, const Rect& extent) {
  const QTransform t = painter.deviceTransform();
  const QRectF device = t.mapRect(QRectF(extent.minX(), extent.minY(), extent.width(), extent.height()));
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  return {device.toAlignedRect(),
          {t.m11(), t.m22(), device.left() - std::floor(device.left()), device.top() - std::floor(device.top()), ratio}};
}

}  // namespace vorbel
