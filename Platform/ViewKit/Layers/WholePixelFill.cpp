#include "Platform/ViewKit/Layers/WholePixelFill.h"

#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/PaintBandRows.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {

// Opaque pixels of one colour, kept from fill to fill and grown as fills need: the middles of a
// frame's bars are mostly of a few colours and a few widths.
struct SolidPixels {
  QImage pixels;  // Format_RGB32
  QRgb color = 0;
  QSize filled;   // the part from the top left that holds `color`
};

// Whether a fill of `color` shows the pixels a copy of opaque pixels of it shows: at full
// opacity, blending over, on an image of 32-bit pixels that a copy writes unconverted, turned,
// sheared or flipped by nothing.
bool fillsAsOpaqueCopy(const QPainter& painter, const QColor& color) {
  if (painter.opacity() != 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
      !color.rgba64().isOpaque() || painter.deviceTransform().type() > QTransform::TxScale)
    return false;
  const QPaintEngine* engine = painter.paintEngine();
  const QPaintDevice* device = engine && engine->type() == QPaintEngine::Raster ? engine->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return false;
  const QImage::Format format = static_cast<const QImage*>(device)->format();
  return format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32;
}

// The kept pixels holding `color` over at least `size`.
const QImage& solidPixels(QSize size, QRgb color) {
  thread_local SolidPixels kept;
  if (kept.pixels.width() < size.width() || kept.pixels.height() < size.height()) {
    kept.pixels = QImage(kept.pixels.size().expandedTo(size), QImage::Format_RGB32);
    kept.filled = {};
  }
  if (kept.color != color) kept.filled = {};
  if (kept.filled.width() < size.width() || kept.filled.height() < size.height()) {
    const QSize filling = kept.filled.expandedTo(size);
    for (int y = 0; y < filling.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(kept.pixels.scanLine(y));
      std::fill(row, row + filling.width(), color);
    }
    kept.filled = filling;
    kept.color = color;
  }
  return kept.pixels;
}

// Fills the device pixels `device` by copying opaque pixels of `color` onto them: Qt copies an
// opaque picture drawn pixel for pixel row by row through a clip of rectangles, whatever the
// render hints, where turning antialiasing off and on again around an aliased fill had it lay
// its clip anew twice. A clip of another shape gets the copy one span at a time, as the fill.
void copyOpaque(QPainter& painter, const QRect& device, const QColor& color) {
  const QImage& pixels = solidPixels(device.size(), color.rgba64().toArgb32());
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  // In bands of rows, as the aliased fill: spans enough at once would wake Qt's thread pool.
  for (int top = device.top(); top <= device.bottom(); top += kSmallPaintAreaSide) {
    const int rows = std::min(kSmallPaintAreaSide, device.bottom() + 1 - top);
    QImage band(pixels.constBits(), device.width(), rows, pixels.bytesPerLine(), QImage::Format_RGB32);
    band.setDevicePixelRatio(ratio);  // drawn at the device's ratio without a copy
    drawLayer(painter, band, QPoint(device.left(), top));
  }
}

// The device pixels of `r`, as the aliased fill rounds its edges.
QRect devicePixels(const QPainter& painter, const QRectF& r) {
  const QRectF mapped = painter.deviceTransform().mapRect(r);
  const int left = qRound(mapped.left()), top = qRound(mapped.top());
  return {left, top, qRound(mapped.right()) - left, qRound(mapped.bottom()) - top};
}

// Whether `r` maps exactly onto whole pixels of a raster device: within a hair of them, Qt's
// antialiased fill may cover a pixel at an edge in part.
bool exactlyOnWholePixels(const QPainter& painter, const QRectF& r) {
  const QTransform& t = painter.deviceTransform();
  if (t.type() > QTransform::TxScale || !painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster)
    return false;
  const QRectF device = t.mapRect(r);
  const auto whole = [](double v) { return v == std::round(v); };
  return whole(device.left()) && whole(device.top()) && whole(device.right()) && whole(device.bottom());
}

}  // namespace

void fillRectangle(QPainter& painter, const QRectF& r, const QColor& color, ClipShape clip) {
  if (exactlyOnWholePixels(painter, r)) {
    fillWholePixels(painter, r, color, clip);
  } else {
    painter.fillRect(r, color);
  }
}

void fillWholePixels(QPainter& painter, const QRectF& r, const QColor& color, ClipShape clip) {
  const bool aliases = clip == ClipShape::rectangles && painter.testRenderHint(QPainter::Antialiasing);
  if (!aliases) {
    painter.fillRect(r, color);
    return;
  }
  if (fillsAsOpaqueCopy(painter, color)) {
    if (const QRect device = devicePixels(painter, r); !device.isEmpty()) copyOpaque(painter, device, color);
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
