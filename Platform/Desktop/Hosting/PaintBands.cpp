#include "Platform/Desktop/Hosting/PaintBands.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

namespace {

// The region's rectangles with those that continue one another downwards (the same columns,
// one starting where the other ends) joined again: a region cuts a rectangle at every top and
// bottom edge of its neighbours, so a chart's newest columns beside a changed figure came in
// pieces a few rows high, each painted on its own.
std::vector<QRect> columnStrips(const QRegion& region) {
  std::vector<QRect> strips;
  for (const QRect& r : region) {
    auto above = std::find_if(strips.begin(), strips.end(), [&](const QRect& s) {
      return s.left() == r.left() && s.right() == r.right() && s.y() + s.height() == r.y();
    });
    if (above != strips.end()) {
      above->setBottom(r.bottom());
    } else {
      strips.push_back(r);
    }
  }
  return strips;
}

}  // namespace

std::vector<QRectF> paintBands(const QRegion& region, double devicePixelRatio) {
  const double scale = devicePixelRatio > 0 ? devicePixelRatio : 1;
  std::vector<QRectF> bands;
  for (const QRect& r : columnStrips(region)) {
    // The device pixels the rectangle touches, cut into whole rows.
    const int left = int(std::floor(r.x() * scale)), right = int(std::ceil((r.x() + r.width()) * scale));
    const int top = int(std::floor(r.y() * scale)), bottom = int(std::ceil((r.y() + r.height()) * scale));
    const int rows = windowPassRows(right - left, bottom - top);
    for (int y = top; y < bottom; y += rows) {
      const int end = std::min(bottom, y + rows);
      bands.emplace_back(QPointF(left / scale, y / scale), QPointF(right / scale, end / scale));
    }
  }
  return bands;
}

namespace {

// The fewest logical pixels that span a whole number of device pixels.
int wholeDeviceStep(double devicePixelRatio) {
  for (int step = 1; step <= 16; ++step) {
    const double device = step * devicePixelRatio;
    if (std::abs(device - std::round(device)) < 1e-6) return step;
  }
  return 1;
}

int floorToStep(int value, int step) { return value >= 0 ? value / step * step : -((-value + step - 1) / step * step); }
int ceilToStep(int value, int step) { return -floorToStep(-value, step); }

}  // namespace

QRect deviceAlignedRect(const QRect& rect, double devicePixelRatio, QPoint originInWindow) {
  const int step = wholeDeviceStep(devicePixelRatio > 0 ? devicePixelRatio : 1);
  if (step == 1 || rect.isEmpty()) return rect;
  const int left = floorToStep(rect.left() + originInWindow.x(), step) - originInWindow.x();
  const int top = floorToStep(rect.top() + originInWindow.y(), step) - originInWindow.y();
  const int right = ceilToStep(rect.x() + rect.width() + originInWindow.x(), step) - originInWindow.x();
  const int bottom = ceilToStep(rect.y() + rect.height() + originInWindow.y(), step) - originInWindow.y();
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace vorbel
