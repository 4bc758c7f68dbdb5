#include "Platform/ViewKit/Layers/OutlinePictures.h"

#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/PaintBandRows.h"
#include "Platform/ViewKit/Layers/QuickHash.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {

// A larger outline (a card's body) is painted each time: its picture would cost memory for
// little, as it is rarely drawn again whole.
constexpr qint64 kMostPixels = 128 * 128;

}  // namespace

std::size_t OutlinePictures::KeyHash::operator()(const Key& k) const {
  const Outline& o = k.outline;
  return quickHash(k.place.hash(), o.color, o.corners, o.size.width, o.size.height, o.radius, o.lineWidth);
}

OutlinePictures& OutlinePictures::forThread() {
  thread_local OutlinePictures pictures;
  return pictures;
}

bool OutlinePictures::picturesAllowed(const QPainter& painter, bool pathClipped, double lineWidth) {
  const QTransform& t = painter.deviceTransform();
  // Qt strokes a line a device pixel wide or less pixel by pixel along its length, from where
  // the clip cuts it: such a line shows the same pixels only when stroked where it lies.
  const bool thin = lineWidth > 0 && lineWidth * std::max(std::abs(t.m11()), std::abs(t.m22())) <= 1;
  return !pathClipped && !thin && painter.opacity() == 1 &&
         painter.compositionMode() == QPainter::CompositionMode_SourceOver && painter.paintEngine() &&
         painter.paintEngine()->type() == QPaintEngine::Raster && t.type() <= QTransform::TxScale;
}

void OutlinePictures::draw(QPainter& painter, const Outline& outline, Point origin, double time,
                           const std::function<void(QPainter&)>& paint) {
  // A stroke reaches half its width past the outline; a fill stays within its rectangle.
  const double margin = outline.lineWidth;
  const Rect extent{{origin.x - margin, origin.y - margin},
                    {outline.size.width + 2 * margin, outline.size.height + 2 * margin}};
  const PixelPlace place = PixelPlace::of(painter, extent);
  const QRect& pixels = place.pixels;
  const Key key{outline, place.fraction};
  if (const auto found = kept_.find(key); found != kept_.end()) {
    ++counts_.reused;
    drawLayer(painter, found->second, pixels.topLeft());
    return;
  }
  ++counts_.painted;
  if (qint64(pixels.width()) * pixels.height() > kMostPixels) {
    paint(painter);
    return;
  }
  if (!seen_.metBefore(key, time)) {
    paint(painter);
    return;
  }
  QImage picture = paintLayer(
      painter, extent, 1,
      [&](QPainter& on) {
        // In bands, as windows paint: a fill of many rows would wake Qt's thread pool.
        const QTransform placed = on.transform();  // the picture is its own device, one pixel a pixel
        for (int top = 0; top < pixels.height(); top += kPaintBandRows) {
          on.save();
          on.resetTransform();
          on.setClipRect(QRect(0, top, pixels.width(), kPaintBandRows));
          on.setTransform(placed);
          paint(on);
          on.restore();
        }
      },
      LayerExtent::whole);
  if (picture.isNull()) return;
  picture.setDevicePixelRatio(place.fraction.ratio);  // drawn at that ratio frame after frame without a copy
  drawLayer(painter, picture, picture.offset());
  const std::size_t bytes = std::size_t(picture.sizeInBytes());
  if (bytes_ + bytes > byteLimit_) clear();
  bytes_ += bytes;
  kept_.emplace(key, std::move(picture));
}

void OutlinePictures::clear() {
  kept_ = {};
  seen_.clear();
  bytes_ = 0;
}

}  // namespace vorbel
