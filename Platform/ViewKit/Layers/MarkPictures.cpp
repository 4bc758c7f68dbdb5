#include "Platform/ViewKit/Layers/MarkPictures.h"

#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/PaintBandRows.h"

#include <algorithm>

namespace vorbel {
namespace {

// The marks a thread's windows show at once (a still dot's halo, disc and ring in a few charts).
constexpr std::size_t kMostMarks = 12;

}  // namespace

MarkPictures& MarkPictures::forThread() {
  thread_local MarkPictures pictures;
  return pictures;
}

void MarkPictures::draw(QPainter& painter, const Mark& mark, const Rect& extent,
                        const std::function<void(QPainter&)>& paint) {
  const PixelPlace place = PixelPlace::of(painter, extent);
  // A picture painted in one pass: no larger than a window's smallest areas, whose fills Qt
  // keeps on the painting thread.
  if (place.pixels.isEmpty() || place.pixels.width() > kSmallPaintAreaSide || place.pixels.height() > kSmallPaintAreaSide) {
    ++counts_.painted;
    paint(painter);
    return;
  }
  const auto found = std::find_if(kept_.begin(), kept_.end(),
                                  [&](const Kept& k) { return k.place == place.fraction && k.mark == mark; });
  if (found != kept_.end() && !found->picture.isNull()) {
    ++counts_.reused;
    drawLayer(painter, found->picture, place.pixels.topLeft());
    return;
  }
  ++counts_.painted;
  if (found == kept_.end()) {
    if (kept_.size() == kMostMarks) kept_.erase(kept_.begin());
    kept_.push_back({mark, place.fraction, QImage()});
    paint(painter);
    return;
  }
  QImage picture = paintLayer(painter, extent, 1, paint, LayerExtent::whole);
  if (picture.isNull()) return;
  picture.setDevicePixelRatio(place.fraction.ratio);  // drawn at that ratio frame after frame without a copy
  drawLayer(painter, picture, picture.offset());
  found->picture = std::move(picture);
}

}  // namespace vorbel
