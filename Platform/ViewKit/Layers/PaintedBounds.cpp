#include "Platform/ViewKit/Layers/PaintedBounds.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace vorbel {
namespace {

// Whether pixels [from, to) of row `y` are all zero, looked at in one pass without branches so
// that the compiler can take several pixels at once.
bool clearSpan(const QImage& image, int y, int from, int to) {
  const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
  std::uint32_t any = 0;
  for (int x = from; x < to; ++x) any |= row[x];
  return any == 0;
}

QRect lookedFor(const QImage& image) {
  const int width = image.width();
  int top = 0, bottom = image.height() - 1;
  while (top <= bottom && clearSpan(image, top, 0, width)) ++top;
  if (top > bottom) return {};
  while (clearSpan(image, bottom, 0, width)) --bottom;
  // The side margins, narrowed row by row: a row is only looked at outside what is known painted.
  int left = width, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    int x = 0;
    while (x < left && row[x] == 0) ++x;
    left = std::min(left, x);
    x = width - 1;
    while (x > right && row[x] == 0) --x;
    right = std::max(right, x);
  }
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The bounds of the pictures drawn lately on this thread: a window's charts show a few, each
// drawn band by band at every frame of its slide.
struct Found {
  qint64 key = 0;
  QRect bounds;
};
constexpr std::size_t kPicturesKept = 8;

}  // namespace

QRect paintedBounds(const QImage& image) {
  if (image.format() != QImage::Format_ARGB32_Premultiplied) return image.rect();
  thread_local std::array<Found, kPicturesKept> found{};
  thread_local std::size_t next = 0;
  const qint64 key = image.cacheKey();
  for (const Found& f : found)
    if (f.key == key && key != 0) return f.bounds;
  Found& made = found[std::exchange(next, (next + 1) % kPicturesKept)];
  made = {key, lookedFor(image)};
  return made.bounds;
}

}  // namespace vorbel
