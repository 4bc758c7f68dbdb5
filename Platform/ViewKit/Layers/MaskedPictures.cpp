#include "Platform/ViewKit/Layers/MaskedPictures.h"

#include "Platform/ViewKit/Internal/PaintBandRows.h"
#include "Platform/ViewKit/Layers/QuickHash.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace vorbel {
namespace {

// Cells of a grid share one; a few grids at other fractions of a pixel, a few more.
constexpr std::size_t kMostKept = 32;
// Cells, not a card's body.
constexpr int kMostSide = 128;

}  // namespace

std::size_t MaskedPictures::KeyHash::operator()(const Key& k) const {
  return quickHash(k.place.hash(), k.mask.corners, k.mask.size.width, k.mask.size.height, k.mask.radius);
}

MaskedPictures& MaskedPictures::forThread() {
  thread_local MaskedPictures pictures;
  return pictures;
}

bool MaskedPictures::draw(QPainter& painter, const Mask& mask, Point origin, const QPainterPath& outline,
                          const std::function<void(QPainter&)>& paint) {
  const PixelPlace place = PixelPlace::of(painter, Rect{origin, mask.size});
  if (place.pixels.isEmpty() || place.pixels.height() > kMostSide || place.pixels.width() > kMostSide) return false;
  // The painter's transform, with the picture's top left pixel where the device's is.
  const QTransform placed = painter.deviceTransform() * QTransform::fromTranslate(-place.pixels.left(), -place.pixels.top());
  const Key key{mask, place.fraction};
  auto found = kept_.find(key);
  if (found == kept_.end()) {
    if (kept_.size() >= kMostKept) clear();
    found = kept_.emplace(key, std::vector<Band>()).first;
    std::vector<Band>& bands = found->second;
    for (int top = 0; top < place.pixels.height(); top += kPaintBandRows) bands.push_back({top, QImage(), nullptr});
    // Painted where they are kept: a painter holds its picture's address.
    for (Band& band : bands) {
      band.picture = QImage(place.pixels.width(), std::min(kPaintBandRows, place.pixels.height() - band.top),
                            QImage::Format_ARGB32_Premultiplied);
      band.painter = std::make_unique<QPainter>(&band.picture);
      band.painter->setRenderHints(painter.renderHints());
      band.painter->setTransform(placed * QTransform::fromTranslate(0, -band.top));
      band.painter->setClipPath(outline);
      ++clipsSet_;
    }
  }
  const double ratio = place.fraction.ratio;
  // A window repaints a band of a few rows: the mask's bands it does not reach show nothing.
  const std::optional<QRect> reached =
      painter.hasClipping() ? std::optional(painter.deviceTransform().mapRect(painter.clipBoundingRect()).toAlignedRect())
                            : std::nullopt;
  const QTransform placedBefore = painter.transform();  // the one change, set back after
  painter.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));  // pixel for pixel onto the device
  for (Band& band : found->second) {
    const QRect pixels(place.pixels.topLeft() + QPoint(0, band.top), band.picture.size());
    if (reached && !reached->intersects(pixels)) continue;
    ++bandsPainted_;
    band.picture.fill(Qt::transparent);
    band.painter->setTransform(placed * QTransform::fromTranslate(0, -band.top));
    paint(*band.painter);
    painter.drawImage(pixels.topLeft(), band.picture);
  }
  painter.setTransform(placedBefore);
  return true;
}

void MaskedPictures::clear() { kept_.clear(); }

}  // namespace vorbel
