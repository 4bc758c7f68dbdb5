#include "Platform/ViewKit/Layers/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorbel {
namespace {

std::vector<float> kernel(double sigma) {
  int radius = std::max(1, int(std::ceil(3 * sigma)));
  std::vector<float> k(std::size_t(2 * radius + 1));
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    double w = std::exp(-(i * i) / (2 * sigma * sigma));
    k[std::size_t(i + radius)] = float(w);
    sum += w;
  }
  for (auto& w : k) w = float(w / sum);
  return k;
}

// One pass along rows (or columns) from `src` into `dst`, four channels per pixel; pixels
// beyond the edge count as transparent.
void pass(const std::vector<float>& src, std::vector<float>& dst, int width, int height, bool horizontal,
          const std::vector<float>& k) {
  int radius = int(k.size() / 2);
  int length = horizontal ? width : height, lines = horizontal ? height : width;
  for (int line = 0; line < lines; ++line) {
    for (int i = 0; i < length; ++i) {
      float acc[4] = {0, 0, 0, 0};
      int lo = std::max(0, i - radius), hi = std::min(length - 1, i + radius);
      for (int j = lo; j <= hi; ++j) {
        int x = horizontal ? j : line, y = horizontal ? line : j;
        const float* px = &src[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
        float w = k[std::size_t(j - i + radius)];
        for (int c = 0; c < 4; ++c) acc[c] += w * px[c];
      }
      int x = horizontal ? i : line, y = horizontal ? line : i;
      float* out = &dst[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
      std::copy(acc, acc + 4, out);
    }
  }
}

}  // namespace

void gaussianBlur(QImage& image, double sigma) {
  if (image.isNull() || !(sigma >= 0.1)) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  int w = image.width(), h = image.height();
  std::vector<float> a(std::size_t(w) * std::size_t(h) * 4), b(a.size());
  for (int y = 0; y < h; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      float* px = &a[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
      px[0] = float(qAlpha(line[x]));
      px[1] = float(qRed(line[x]));
      px[2] = float(qGreen(line[x]));
      px[3] = float(qBlue(line[x]));
    }
  }
  auto k = kernel(sigma);
  pass(a, b, w, h, true, k);
  pass(b, a, w, h, false, k);
  auto channel = [](float v) { return std::clamp(int(std::lround(v)), 0, 255); };
  for (int y = 0; y < h; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const float* px = &a[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
      int alpha = channel(px[0]);
      // Premultiplied channels never exceed alpha; rounding must not make them.
      line[x] = qRgba(std::min(channel(px[1]), alpha), std::min(channel(px[2]), alpha), std::min(channel(px[3]), alpha), alpha);
    }
  }
}

}  // namespace vorbel
