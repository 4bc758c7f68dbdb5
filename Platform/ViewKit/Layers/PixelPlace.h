#pragma once
// Where a kept picture of an extent lands on the device. Two pictures of the same drawing whose
// extents lie at the same fraction of a device pixel, at the same scale, hold the same pixels:
// Qt rasterises a drawing moved by whole device pixels into the same pixels, moved.
#include "Platform/ViewKit/Geometry.h"

#include <QRect>

#include <cstddef>

class QPainter;

namespace vorbel {

struct PixelPlace {
  // What a picture's pixels depend on, apart from the drawing.
  struct Fraction {
    double scaleX = 1, scaleY = 1;  // device pixels per point
    double x = 0, y = 0;            // of the extent's top left, past a whole device pixel
    double ratio = 1;               // the device's pixel ratio, which the picture carries
    bool operator==(const Fraction&) const = default;
    std::size_t hash() const;
  };

  QRect pixels;  // the device pixels the extent touches
  Fraction fraction;

  // `extent` in the painter's coordinates.
  static PixelPlace of(const QPainter& painter, const Rect& extent);
};

}  // namespace vorbel
