#pragma once
// Where a picture drawn on a transparent image has ink.
#include <QImage>
#include <QRect>

namespace vorbel::testing {

// The box around every pixel that is not fully transparent.
inline QRect inkBounds(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) > 0) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

}  // namespace vorbel::testing
