#include "Platform/ViewKit/Layers/GaussianBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace vorbel {
namespace {

// Up to this standard deviation (pixels) the kernel is the Gaussian itself.
constexpr double kExactUpTo = 4;

// Where along a line, or which lines, may hold ink (first and last, inclusive).
struct Span {
  int first, last;
};

// A picture as floats, `channels` per pixel, with a second buffer for the passes.
struct Planes {
  int width, height, channels;
  Span inkColumns, inkRows;  // outside them the picture is clear
  std::vector<float> data, spare;
  float* at(std::vector<float>& v, int x, int y) {
    return &v[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(channels)];
  }
  // A pass along rows (or columns) from `data` into `spare`, then the two swap. `line` gets
  // each line's first pixel in and out, its length and the step from one pixel to the next.
  // With `inkLinesOnly` the lines without ink are left as `spare` holds them: clear, as long as
  // the ink only spreads from pass to pass.
  template <class Line>
  void pass(bool horizontal, Line&& line, bool inkLinesOnly = false) {
    std::ptrdiff_t pixel = channels, row = std::ptrdiff_t(width) * channels;
    std::ptrdiff_t step = horizontal ? pixel : row, next = horizontal ? row : pixel;
    int length = horizontal ? width : height;
    Span lines = inkLinesOnly ? (horizontal ? inkRows : inkColumns) : Span{0, (horizontal ? height : width) - 1};
    for (int l = lines.first; l <= lines.last; ++l) line(data.data() + l * next, spare.data() + l * next, length, step);
    std::swap(data, spare);
  }
};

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

// The four channels of a pixel, summed at once: the same sums, channel by channel, as one at a
// time.
using Pixel = float __attribute__((vector_size(16)));
using PixelSum = double __attribute__((vector_size(32)));

Pixel load(const float* p) {
  Pixel v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Pixels beyond the edge count as transparent, in both kinds of pass. Only the pixels of `ink`
// are summed: the clear ones add nothing.
void convolveLine(const float* in, float* out, int length, std::ptrdiff_t step, const std::vector<float>& k, Span ink) {
  int radius = int(k.size() / 2);
  for (int i = 0; i < length; ++i) {
    Pixel acc = {};
    for (int j = std::max(ink.first, i - radius), hi = std::min(ink.last, i + radius); j <= hi; ++j) {
      acc += k[std::size_t(j - i + radius)] * load(in + j * step);
    }
    std::memcpy(out + i * step, &acc, sizeof acc);
  }
}

template <int Channels>
void boxLine(const float* in, float* out, int length, std::ptrdiff_t step, int radius) {
  float scale = 1.0f / float(2 * radius + 1);
  double sum[Channels] = {};
  for (int i = 0; i <= std::min(radius, length - 1); ++i)
    for (int c = 0; c < Channels; ++c) sum[c] += in[i * step + c];
  for (int i = 0; i < length; ++i) {
    for (int c = 0; c < Channels; ++c) {
      out[i * step + c] = float(sum[c]) * scale;
      if (i + radius + 1 < length) sum[c] += in[(i + radius + 1) * step + c];
      if (i - radius >= 0) sum[c] -= in[(i - radius) * step + c];
    }
  }
}

template <>
void boxLine<4>(const float* in, float* out, int length, std::ptrdiff_t step, int radius) {
  const float scale = 1.0f / float(2 * radius + 1);
  PixelSum sum = {};
  for (int i = 0; i <= std::min(radius, length - 1); ++i) sum += __builtin_convertvector(load(in + i * step), PixelSum);
  for (int i = 0; i < length; ++i) {
    const Pixel shown = __builtin_convertvector(sum, Pixel) * scale;
    std::memcpy(out + i * step, &shown, sizeof shown);
    if (i + radius + 1 < length) sum += __builtin_convertvector(load(in + (i + radius + 1) * step), PixelSum);
    if (i - radius >= 0) sum -= __builtin_convertvector(load(in + (i - radius) * step), PixelSum);
  }
}

// Pixels summed side by side along a coverage's lines: eight at a time, each in a lane of its
// own, so a step of the kernel serves eight outputs for one pass of the loop.
constexpr int lanes = 8;
using Lanes = float __attribute__((vector_size(lanes * sizeof(float))));

// The first `count` lanes of `to` from `from`, the rest left as they are; and the first `count`
// of `all` stored at `to`. (Lanes go by reference: returned, they would need AVX's way of
// passing them.)
void loadFirst(Lanes& to, const float* from, int count) { std::memcpy(&to, from, sizeof(float) * std::size_t(count)); }
void storeFirst(float* to, const Lanes& all, int count) { std::memcpy(to, &all, sizeof(float) * std::size_t(count)); }

// A coverage's rows with ink convolved along them, neighbouring pixels side by side. Each pixel
// sums the same products in the same order as one at a time: the kernel is symmetric, so the
// weights of one input pixel for the pixels side by side lie side by side in it, and past the
// kernel's ends they are zero, whose products add nothing to a sum.
void convolveCoverageRows(Planes& p, const std::vector<float>& k) {
  const int radius = int(k.size() / 2);
  std::vector<float> padded(k.size() + 2 * (lanes - 1), 0.0f);
  std::copy(k.begin(), k.end(), padded.begin() + (lanes - 1));
  const Span ink = p.inkColumns;
  for (int y = p.inkRows.first; y <= p.inkRows.last; ++y) {
    const float* in = p.at(p.data, 0, y);
    float* out = p.at(p.spare, 0, y);
    for (int x = 0; x < p.width; x += lanes) {
      Lanes acc = {}, weights;
      for (int j = std::max(ink.first, x - radius), hi = std::min(ink.last, x + lanes - 1 + radius); j <= hi; ++j) {
        loadFirst(weights, &padded[std::size_t(x - j + radius + lanes - 1)], lanes);
        acc += weights * in[j];
      }
      storeFirst(out + x, acc, std::min(lanes, p.width - x));
    }
  }
  std::swap(p.data, p.spare);
}

// A coverage's columns convolved along them, neighbouring columns (side by side in memory) at
// once, each summing as one column alone would.
void convolveCoverageColumns(Planes& p, const std::vector<float>& k) {
  const int radius = int(k.size() / 2);
  const Span ink = p.inkRows;
  for (int y = 0; y < p.height; ++y) {
    float* out = p.at(p.spare, 0, y);
    for (int x = 0; x < p.width; x += lanes) {
      const int count = std::min(lanes, p.width - x);
      Lanes acc = {}, column = {};
      for (int j = std::max(ink.first, y - radius), hi = std::min(ink.last, y + radius); j <= hi; ++j) {
        loadFirst(column, p.at(p.data, x, j), count);
        acc += k[std::size_t(j - y + radius)] * column;
      }
      storeFirst(out + x, acc, count);
    }
  }
  std::swap(p.data, p.spare);
}

// The Gaussian along rows, then along columns, summing only where ink is: rows without ink stay
// clear along them, and along columns the ink is still within its rows.
void convolve(Planes& p, const std::vector<float>& k) {
  if (p.channels == 1) {
    convolveCoverageRows(p, k);
    convolveCoverageColumns(p, k);
    return;
  }
  for (bool horizontal : {true, false}) {
    const Span ink = horizontal ? p.inkColumns : p.inkRows;
    p.pass(
        horizontal,
        [&](const float* in, float* out, int length, std::ptrdiff_t step) { convolveLine(in, out, length, step, k, ink); },
        horizontal);
  }
}

// A box along the lines that hold ink, which then reaches `radius` further along them.
void boxBlur(Planes& p, bool horizontal, int radius) {
  p.pass(
      horizontal,
      [&](const float* in, float* out, int length, std::ptrdiff_t step) {
        p.channels == 4 ? boxLine<4>(in, out, length, step, radius) : boxLine<1>(in, out, length, step, radius);
      },
      true);
  Span& along = horizontal ? p.inkColumns : p.inkRows;
  along = {std::max(0, along.first - radius), std::min((horizontal ? p.width : p.height) - 1, along.last + radius)};
}

// Radii of three boxes whose widths together spread as a Gaussian of `sigma` does.
std::array<int, 3> boxRadii(double sigma) {
  constexpr int n = 3;
  int lower = int(std::floor(std::sqrt(12 * sigma * sigma / n + 1)));
  if (lower % 2 == 0) --lower;
  int upper = lower + 2;
  int atLower = int(std::lround((12 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4)));
  std::array<int, 3> radii{};
  for (int i = 0; i < n; ++i) radii[std::size_t(i)] = ((i < atLower ? lower : upper) - 1) / 2;
  return radii;
}

// How far a blur by `sigma` carries ink, in whole pixels: the kernel's radius, or the three
// boxes' together.
int spreadOf(double sigma) {
  if (sigma <= kExactUpTo) return int(kernel(sigma).size() / 2);
  const auto radii = boxRadii(sigma);
  return radii[0] + radii[1] + radii[2];
}

// A channel rounded to a whole step as std::lround does (halves away from zero), without its
// library call, and kept within a byte.
int channel(float v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  const int whole = int(v);
  return v - float(whole) >= 0.5f ? whole + 1 : whole;
}

// A pixel's alpha, of a premultiplied picture or of a coverage (Alpha8).
int alphaOf(QRgb pixel) { return qAlpha(pixel); }
int alphaOf(uchar coverage) { return coverage; }

// The bounds of the pixels that are not clear.
template <class StoredPixel>
QRect inkBounds(const QImage& image) {
  int top = image.height(), bottom = -1, left = image.width(), right = -1;
  for (int y = 0; y < image.height(); ++y) {
    const StoredPixel* line = reinterpret_cast<const StoredPixel*>(image.constScanLine(y));
    const int first = int(std::find_if(line, line + image.width(), [](StoredPixel px) { return px != 0; }) - line);
    if (first == image.width()) continue;
    int last = image.width() - 1;
    while (line[last] == 0) --last;
    top = std::min(top, y);
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect reachOf(const QRect& ink, double sigma, const QRect& picture) {
  const int reach = spreadOf(sigma);
  return ink.isEmpty() ? QRect() : ink.adjusted(-reach, -reach, reach, reach) & picture;
}

// The blur of `image` (premultiplied ARGB32, or Alpha8 for `alpha` only), in place.
template <class StoredPixel>
void blurPixels(QImage& image, double sigma, BlurChannels channels) {
  // Only the ink and the blur's reach around it: the rest is clear before and after, and a
  // rolling digit's picture is mostly the room its blur may spread into.
  QRect ink = inkBounds<StoredPixel>(image);
  const QRect area = reachOf(ink, sigma, image.rect());
  if (area.isEmpty()) return;
  ink.translate(-area.topLeft());
  bool all = channels == BlurChannels::all;
  Planes p{area.width(), area.height(), all ? 4 : 1, {ink.left(), ink.right()}, {ink.top(), ink.bottom()}, {}, {}};
  p.data.resize(std::size_t(p.width) * std::size_t(p.height) * std::size_t(p.channels));
  p.spare.resize(p.data.size());
  for (int y = ink.top(); y <= ink.bottom(); ++y) {
    const StoredPixel* line = reinterpret_cast<const StoredPixel*>(image.constScanLine(area.y() + y)) + area.x();
    for (int x = ink.left(); x <= ink.right(); ++x) {
      float* px = p.at(p.data, x, y);
      px[0] = float(alphaOf(line[x]));
      if constexpr (std::is_same_v<StoredPixel, QRgb>) {
        if (!all) continue;
        px[1] = float(qRed(line[x]));
        px[2] = float(qGreen(line[x]));
        px[3] = float(qBlue(line[x]));
      }
    }
  }
  if (sigma <= kExactUpTo) {
    convolve(p, kernel(sigma));
  } else {
    for (int r : boxRadii(sigma)) {
      boxBlur(p, true, r);
      boxBlur(p, false, r);
    }
  }
  for (int y = 0; y < p.height; ++y) {
    StoredPixel* line = reinterpret_cast<StoredPixel*>(image.scanLine(area.y() + y)) + area.x();
    for (int x = 0; x < p.width; ++x) {
      const float* px = p.at(p.data, x, y);
      int alpha = channel(px[0]);
      if constexpr (std::is_same_v<StoredPixel, QRgb>) {
        // Premultiplied channels never exceed alpha; rounding must not make them.
        line[x] = all ? qRgba(std::min(channel(px[1]), alpha), std::min(channel(px[2]), alpha),
                              std::min(channel(px[3]), alpha), alpha)
                      : qRgba(0, 0, 0, alpha);
      } else {
        line[x] = StoredPixel(alpha);
      }
    }
  }
}

}  // namespace

void gaussianBlur(QImage& image, double sigma, BlurChannels channels) {
  if (image.isNull() || !(sigma >= 0.1)) return;
  if (channels == BlurChannels::alpha && image.format() == QImage::Format_Alpha8) {
    blurPixels<uchar>(image, sigma, channels);
    return;
  }
  if (image.format() != QImage::Format_ARGB32_Premultiplied) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  blurPixels<QRgb>(image, sigma, channels);
}

}  // namespace vorbel
