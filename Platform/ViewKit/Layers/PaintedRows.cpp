/*
 * Trims the clear rows off the top and bottom of a picture's part by comparing each row's bytes
 * with a thread's block of zeros, leaving its columns as they are.
 */
#include "Platform/ViewKit/Layers/PaintedRows.h"

#include <cstring>
#include <vector>

namespace vorbel {

QRect paintedRows(const QImage& image, const QRect& within) {
  const QRect part = within & image.rect();
  if (image.format() != QImage::Format_ARGB32_Premultiplied || part.isEmpty()) return part;
  // Each row's part compared with zeros: the C library compares many bytes at once.
  thread_local std::vector<uchar> zeros;
  const std::size_t bytes = std::size_t(part.width()) * 4;
  // The buffer only grows and is never written to, so a narrower part compares with its front.
  if (zeros.size() < bytes) zeros.resize(bytes, 0);
  const uchar* const first = image.constBits() + std::size_t(part.left()) * 4;
  const qsizetype line = image.bytesPerLine();
  const uchar* const zero = zeros.data();
  const auto clear = [&](int y) { return std::memcmp(first + y * line, zero, bytes) == 0; };
  int top = part.top(), bottom = part.bottom();
  while (top <= bottom && clear(top)) ++top;
  // Past this point some row is painted, so the upward search needs no bound.
  if (top > bottom) return {};
  while (clear(bottom)) --bottom;
  return QRect(part.left(), top, part.width(), bottom - top + 1);
}

}  // namespace vorbel
