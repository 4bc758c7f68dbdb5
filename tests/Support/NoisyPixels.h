#pragma once
// Pixel tests draw over a backdrop of random colours and alphas, so that a fill that blends
// differently anywhere shows, and compare images row by row (padding bytes left out).
#include <QImage>

#include <cstring>
#include <random>

namespace vorbel::testing {

inline QImage noisyBackdrop(QSize size, unsigned seed) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  std::mt19937 random(seed);
  const auto level = [&random] { return int(random() % 256); };
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const int r = level(), g = level(), b = level(), a = level();
      line[x] = qPremultiply(qRgba(r, g, b, a));
    }
  }
  return image;
}

inline bool samePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.format() != b.format()) return false;
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.bytesPerLine())) != 0) return false;
  return true;
}

}  // namespace vorbel::testing
