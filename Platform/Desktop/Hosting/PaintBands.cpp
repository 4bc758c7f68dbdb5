#include "Platform/Desktop/Hosting/PaintBands.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

std::vector<QRectF> paintBands(const QRegion& region, double devicePixelRatio) {
  const double scale = devicePixelRatio > 0 ? devicePixelRatio : 1;
  std::vector<QRectF> bands;
  for (const QRect& r : region) {
    // The device pixels the rectangle touches, cut into whole rows.
    const int left = int(std::floor(r.x() * scale)), right = int(std::ceil((r.x() + r.width()) * scale));
    const int top = int(std::floor(r.y() * scale)), bottom = int(std::ceil((r.y() + r.height()) * scale));
    for (int y = top; y < bottom; y += kPaintBandRows) {
      const int end = std::min(bottom, y + kPaintBandRows);
      bands.emplace_back(QPointF(left / scale, y / scale), QPointF(right / scale, end / scale));
    }
  }
  return bands;
}

}  // namespace vorbel
