/*
 * Draws small filled outlines by tinting a stored picture of their coverage, and paints on the
 * painter when no such picture can be used yet. Both fills first write the outline into the shared
 * probe key, then one common routine completes that key, looks it up and either paints, makes a
 * mask or reuses one. A mask holds two images, the coverage and its latest tint, and the tint is
 * redone only when the colour changes.
 */
#include "Platform/ViewKit/Layers/CoverageMasks.h"

#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Layers/PathElements.h"
#include "Platform/ViewKit/Layers/QuickHash.h"
#include "Platform/ViewKit/Layers/RasterOutline.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRgba64>

namespace vorbel {
namespace {

// Ends of bars and the like, not a card's body.
constexpr int kMostSide = 128;
bool maskSized(const QRect& pixels) { return pixels.width() <= kMostSide && pixels.height() <= kMostSide; }

// Each channel of the premultiplied `color` scaled by `alpha`, rounded as Qt's raster engine
// scales a solid colour by the coverage of a pixel it fills.
QRgb scaled(QRgb color, uint alpha) {
  // Spreads blue, red, green and alpha into four 16-bit lanes, so one multiplication scales them
  // all: 255 * 255 = 65025 still fits a lane.
  quint64 t = ((quint64(color) | (quint64(color) << 24)) & 0x00ff00ff00ff00ffull) * alpha;
  // Divides each lane by 255 with rounding: channel 200 at alpha 128 gives 25600, then (25600 +
  // 100 + 128) >> 8 = 100. The sum stays below 65536, so no lane carries into the next.
  t = (t + ((t >> 8) & 0x00ff00ff00ff00ffull) + 0x0080008000800080ull) >> 8;
  t &= 0x00ff00ff00ff00ffull;
  return QRgb(uint(t) | uint(t >> 24));
}

void colorIn(QImage& colored, const QImage& coverage, QRgb color) {
  const int width = coverage.width(), height = coverage.height();
  for (int y = 0; y < height; ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(coverage.constScanLine(y));
    auto* to = reinterpret_cast<QRgb*>(colored.scanLine(y));
    for (int x = 0; x < width; ++x) to[x] = scaled(color, qAlpha(from[x]));
  }
}

}  // namespace

std::size_t CoverageMasks::KeyHash::operator()(const Key& k) const {
  std::size_t h = quickHash(k.fillRule, k.antialiased, k.size.width(), k.size.height(), k.ratio);
  for (const QPoint& p : k.outline) h = quickHash(h, p.x(), p.y());
  return h;
}

CoverageMasks& CoverageMasks::forThread() {
  thread_local CoverageMasks masks;
  return masks;
}

void CoverageMasks::fill(QPainter& painter, const QPainterPath& path, const QRect& pixels, double time, const QColor& color) {
  // The size test comes first, so no outline is worked out for a large fill.
  const bool outlined = maskSized(pixels) && rasterOutline(path, painter.deviceTransform(), pixels.topLeft(), probe_.outline);
  fillOutlined(painter, outlined, path.fillRule(), [&path]() -> const QPainterPath& { return path; }, pixels, time, color);
}

void CoverageMasks::fill(QPainter& painter, const PathElements& elements, const std::function<const QPainterPath&()>& path,
                         const QRect& pixels, double time, const QColor& color) {
  const bool outlined = maskSized(pixels) && rasterOutline(elements, painter.deviceTransform(), pixels.topLeft(), probe_.outline);
  fillOutlined(painter, outlined, elements.fillRule(), path, pixels, time, color);
}

void CoverageMasks::fillOutlined(QPainter& painter, bool outlined, Qt::FillRule rule,
                                 const std::function<const QPainterPath&()>& path, const QRect& pixels, double time,
                                 const QColor& color) {
  if (!outlined) {
    ++counts_.painted;
    painter.fillPath(path(), color);
    return;
  }
  // The outline is already in the probe, put there by the calling fill; only the other fields are
  // set here.
  Key& key = probe_;
  key.fillRule = int(rule);
  key.antialiased = painter.testRenderHint(QPainter::Antialiasing);
  key.size = pixels.size();
  key.ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  auto found = kept_.find(key);
  if (found == kept_.end()) {
    ++counts_.painted;
    if (!seen_.metBefore(KeyHash{}(key), time)) {
      painter.fillPath(path(), color);
      return;
    }
    Mask mask{QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied), QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied)};
    mask.coverage.fill(Qt::transparent);
    {
      QPainter on(&mask.coverage);
      on.setRenderHints(painter.renderHints());
      // Moves the device pixel at the top left of `pixels` to the mask's (0, 0). The device
      // transform goes first, so the shift is in whole device pixels.
      on.setTransform(painter.deviceTransform() * QTransform::fromTranslate(-pixels.left(), -pixels.top()));
      on.fillPath(path(), Qt::white);
    }
    mask.colored.setDevicePixelRatio(key.ratio);  // drawn at that ratio frame after frame without a copy
    const std::size_t bytes = 2 * std::size_t(mask.coverage.sizeInBytes());
    // Clearing comes before the insertion, so the new mask always stays. The largest, 128 by 128,
    // takes 2 * 65536 bytes: two fit the default limit, a third empties the store.
    if (bytes_ + bytes > byteLimit_) clear();
    bytes_ += bytes;
    found = kept_.emplace(key, std::move(mask)).first;
  } else {
    ++counts_.masked;
  }
  Mask& mask = found->second;
  // The colour as the raster engine fills with it, at full opacity.
  const QRgb premultiplied = color.rgba64().premultiplied().toArgb32();
  // A new mask has no colour yet, so its uninitialised `colored` image is always filled before it
  // is drawn.
  if (mask.color != premultiplied) {
    colorIn(mask.colored, mask.coverage, premultiplied);
    mask.color = premultiplied;
  }
  drawLayer(painter, mask.colored, pixels.topLeft());
}

void CoverageMasks::clear() {
  kept_ = {};
  seen_.clear();
  bytes_ = 0;
}

}  // namespace vorbel
