/*
 * Maps an extent to device pixels and splits its position into the pixels touched and the fraction
 * past a whole one.
 */
#include "Platform/ViewKit/Layers/PixelPlace.h"

#include "Platform/ViewKit/Layers/QuickHash.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace vorbel {

std::size_t PixelPlace::Fraction::hash() const {
  return quickHash(scaleX, scaleY, x, y, ratio);
}

PixelPlace PixelPlace::of(const QPainter& painter, const Rect& extent) {
  const QTransform t = painter.deviceTransform();
  const QRectF device = t.mapRect(QRectF(extent.minX(), extent.minY(), extent.width(), extent.height()));
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  // Floor keeps the fraction in [0, 1) left of the origin too: a left edge at -2.25 gives 0.75,
  // past pixel -3.
  return {device.toAlignedRect(),
          {t.m11(), t.m22(), device.left() - std::floor(device.left()), device.top() - std::floor(device.top()), ratio}};
}

}  // namespace vorbel
