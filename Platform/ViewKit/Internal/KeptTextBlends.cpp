#include "Platform/ViewKit/Internal/KeptTextBlends.h"

#include <QColorSpace>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace vorbel {
namespace {

// How often a text is drawn at one place before its tables are read: a label cut by a band edge
// is drawn twice a frame, a value that changes every second a few times at most.
constexpr int kSightingsBeforeReading = 4;
// The texts a thread's windows keep tables of (a few charts' guide labels).
constexpr std::size_t kMostTexts = 8;
// Texts larger than this are drawn by Qt: reading them would cost more than it saves.
constexpr int kMostTextPixels = 96 * 48;

// The painter's clip on the device, when it is one rectangle on whole pixels (bands, frames);
// none for a path, which would blend its edges' pixels in part.
std::optional<QRect> wholePixelClip(const QPainter& painter, const QTransform& toDevice) {
  if (painter.clipRegion().rectCount() != 1) return std::nullopt;
  const QRectF d = toDevice.mapRect(painter.clipBoundingRect());
  const QRect r(QPoint(int(std::lround(d.left())), int(std::lround(d.top()))),
                QPoint(int(std::lround(d.right())) - 1, int(std::lround(d.bottom())) - 1));
  constexpr double kOnPixel = 1e-6;
  if (std::abs(d.left() - r.left()) > kOnPixel || std::abs(d.top() - r.top()) > kOnPixel ||
      std::abs(d.right() - (r.right() + 1)) > kOnPixel || std::abs(d.bottom() - (r.bottom() + 1)) > kOnPixel)
    return std::nullopt;
  return r;
}

// Whether Qt blends onto this painter's image as the tables were read.
bool blendsAsRead(const QPainter& painter, const QTransform& toDevice) {
  const QPaintDevice* device = painter.device();
  // An image of a colour space of its own may be blended without gamma, unlike the grey ones read.
  const auto* image = device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
  return image && image->format() == QImage::Format_ARGB32_Premultiplied && !image->colorSpace().isValid() &&
         toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 && toDevice.m22() > 0 && painter.opacity() == 1 &&
         painter.compositionMode() == QPainter::CompositionMode_SourceOver && painter.paintEngine() &&
         painter.paintEngine()->type() == QPaintEngine::Raster;
}

}  // namespace

KeptTextBlends& KeptTextBlends::forThread() {
  thread_local KeptTextBlends blends;
  return blends;
}

bool KeptTextBlends::draw(QPainter& painter, const TextLayout& layout, const Rect& frame, const Rect& ink,
                          const QColor& color) {
  const QTransform toDevice = painter.deviceTransform();
  if (!blendsAsRead(painter, toDevice)) return false;
  auto& image = *static_cast<QImage*>(painter.device());
  QRect clip = image.rect();
  if (painter.hasClipping()) {
    const std::optional<QRect> whole = wholePixelClip(painter, toDevice);
    if (!whole) return false;
    clip &= *whole;
  }
  // Two device pixels around the ink for antialiasing.
  const double pad = 2 / std::min(toDevice.m11(), toDevice.m22());
  const Rect extent = ink.insetBy(-pad, -pad);
  const PixelPlace place = PixelPlace::of(painter, extent);
  if (place.pixels.isEmpty() || place.pixels.width() * place.pixels.height() > kMostTextPixels) return false;
  const int hints = int(painter.renderHints());
  auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) {
    return k.place == place.fraction && k.color == color && k.renderHints == hints &&
           k.spanSizes == layout.spanSizes && k.lines == layout.lines && k.size == place.pixels.size();
  });
  if (found == kept_.end()) {
    if (kept_.size() == kMostTexts) kept_.erase(kept_.begin());
    kept_.push_back({layout.lines, layout.spanSizes, color, place.fraction, hints, 0,
                     place.pixels.size(), {}, {}});
    found = kept_.end() - 1;
  }
  if (found->pixelLevels.empty()) {
    if (++found->sightings < kSightingsBeforeReading) return false;
    read(*found, painter, layout, frame, place.pixels);
    ++counts_.read;
  }
  const QRect area = place.pixels & clip;
  // The painter's own image, written in place: no copy of it is made while it is painted.
  const auto row = [&](int y) {
    return std::pair(reinterpret_cast<QRgb*>(const_cast<uchar*>(image.constScanLine(y))) + area.left(),
                     found->pixelLevels.data() + (y - place.pixels.top()) * place.pixels.width() +
                         (area.left() - place.pixels.left()));
  };
  const int width = area.width();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto [pixels, levels] = row(y);
    for (int x = 0; x < width; ++x)
      if (levels[x] != kUntouched && qAlpha(pixels[x]) != 255) return false;
  }
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto [pixels, levels] = row(y);
    for (int x = 0; x < width; ++x) {
      if (levels[x] == kUntouched) continue;
      const std::uint8_t* f = found->levels[levels[x]].data();
      const QRgb under = pixels[x];
      pixels[x] = qRgb(f[qRed(under)], f[256 + qGreen(under)], f[512 + qBlue(under)]);
    }
  }
  ++counts_.looked;
  return true;
}

void KeptTextBlends::read(Kept& kept, const QPainter& painter, const TextLayout& layout, const Rect& frame,
                          const QRect& pixels) const {
  const QSize size = pixels.size();
  const QTransform placed = painter.deviceTransform() * QTransform::fromTranslate(-pixels.left(), -pixels.top());
  std::vector<std::array<std::uint8_t, 3 * 256>> perPixel(std::size_t(size.width() * size.height()));
  QImage grey(size, QImage::Format_ARGB32_Premultiplied);
  const QBrush brush(kept.color);
  QPainter p(&grey);
  p.setRenderHints(painter.renderHints());
  for (int level = 0; level < 256; ++level) {
    p.resetTransform();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(grey.rect(), QColor(level, level, level));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setTransform(placed);
    drawText(p, layout, frame, TextAlignment::leading, brush);
    for (int y = 0; y < size.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(grey.constScanLine(y));
      for (int x = 0; x < size.width(); ++x) {
        auto& f = perPixel[std::size_t(y * size.width() + x)];
        f[std::size_t(level)] = std::uint8_t(qRed(row[x]));
        f[std::size_t(256 + level)] = std::uint8_t(qGreen(row[x]));
        f[std::size_t(512 + level)] = std::uint8_t(qBlue(row[x]));
      }
    }
  }
  std::array<std::uint8_t, 3 * 256> untouched{};
  for (int i = 0; i < 3 * 256; ++i) untouched[std::size_t(i)] = std::uint8_t(i % 256);
  std::map<std::array<std::uint8_t, 3 * 256>, std::uint16_t> indices;
  kept.levels.clear();
  kept.pixelLevels.assign(perPixel.size(), kUntouched);
  for (std::size_t i = 0; i < perPixel.size(); ++i) {
    if (perPixel[i] == untouched) continue;
    const auto [at, added] = indices.emplace(perPixel[i], std::uint16_t(kept.levels.size()));
    if (added) kept.levels.push_back(perPixel[i]);
    kept.pixelLevels[i] = at->second;
  }
}

}  // namespace vorbel
