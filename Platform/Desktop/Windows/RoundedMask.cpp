#include "Platform/Desktop/Windows/RoundedMask.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vorbel {

QImage roundedMaskImage(double radius, double scale, const QColor& color) {
  const double side = 2 * radius + 1;
  const int pixels = int(std::ceil(side * scale));
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  image.setDevicePixelRatio(scale);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
  painter.fillPath(shape, color);
  return image;
}

void drawRoundedMask(QPainter& painter, const QRectF& rect, const QImage& mask, double radius) {
  // Nine slices: corners of r points as they are, edges stretched along, the middle both ways.
  const double scale = mask.devicePixelRatio();
  const double side = mask.width() / scale;
  const double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
  const double sourceCuts[4] = {0, radius, side - radius, side};
  const double xCuts[4] = {rect.left(), rect.left() + r, rect.right() - r, rect.right()};
  const double yCuts[4] = {rect.top(), rect.top() + r, rect.bottom() - r, rect.bottom()};
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const QRectF target(QPointF(xCuts[column], yCuts[row]), QPointF(xCuts[column + 1], yCuts[row + 1]));
      const QRectF source(QPointF(sourceCuts[column] * scale, sourceCuts[row] * scale),
                          QPointF(sourceCuts[column + 1] * scale, sourceCuts[row + 1] * scale));
      if (target.width() > 0 && target.height() > 0) painter.drawImage(target, mask, source);
    }
  }
  painter.restore();
}

namespace {

// The pixels of `shape`'s rows from `top` that it covers fully (the edge's partly covered pixels
// would show dark), each row's runs standing for `height` rows.
QRegion fullyCoveredRows(const QImage& shape, int top, int rows, int height) {
  QRegion region;
  for (int y = top; y < top + rows; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
    for (int x = 0; x < shape.width();) {
      while (x < shape.width() && qAlpha(row[x]) < 255) ++x;
      const int start = x;
      while (x < shape.width() && qAlpha(row[x]) == 255) ++x;
      if (x > start) region += QRect(start, y, x - start, height);
    }
  }
  return region;
}

}  // namespace

QRegion roundedRegion(QSize size, double radius) {
  if (size.isEmpty()) return {};
  QImage shape(size, QImage::Format_ARGB32_Premultiplied);
  shape.fill(Qt::transparent);
  {
    QPainter painter(&shape);
    drawRoundedMask(painter, QRectF(QPointF(0, 0), size), roundedMaskImage(radius, 1, Qt::black), radius);
  }
  // Only the rows the corners reach differ; the rows between them repeat the first of them, so
  // the region keeps a few rectangles instead of one per row.
  const int band = std::min(int(std::ceil(radius)) + 1, (size.height() + 1) / 2);
  const int middle = std::max(size.height() - 2 * band, 0);
  QRegion region = fullyCoveredRows(shape, 0, band, 1);
  if (middle > 0) region += fullyCoveredRows(shape, band, 1, middle);
  region += fullyCoveredRows(shape, band + middle, size.height() - band - middle, 1);
  return region;
}

}  // namespace vorbel
