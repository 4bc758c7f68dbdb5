#pragma once
// How much of each device pixel a filled outline covers, kept apart from its colour: the ends of
// a bar whose colour settles after each sample keep their place, and were rasterised again, curve
// by curve, at every frame the colour moved. Qt blends a solid fill into a pixel it covers in
// part by the colour scaled by that coverage, and a premultiplied picture by its pixel alike, so
// a picture of the colour scaled by the kept coverage shows the pixels the fill shows, wherever
// the painter allows pictures (see OutlinePictures::picturesAllowed).
// As with outline pictures, a mask is made when an outline is asked for at one place in a pixel
// again in a later frame: an end that moves at every frame is only painted.
#include "Platform/ViewKit/Geometry.h"
#include "Platform/ViewKit/Layers/FrameSightings.h"
#include "Platform/ViewKit/Layers/PixelPlace.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>

class QPainter;

namespace vorbel {

class CoverageMasks {
 public:
  // What a mask's pixels depend on, apart from its whole device pixel.
  struct Key {
    Size size;             // of the outline's rectangle, in the painter's coordinates
    double radius = 0;     // of its rounded corners
    unsigned corners = 0;  // which corners are rounded, one bit each
    int rows = 0;          // device rows from the place's row to the outline's far row
    PixelPlace::Fraction place;  // of a point the outline keeps (its rounded side)
    bool operator==(const Key&) const = default;
  };
  // Paints the outline on the painter given in the colour given.
  using Paint = std::function<void(QPainter&, const QColor&)>;
  // How many outlines were painted, and how many drawn from masks.
  struct Counts {
    std::size_t painted = 0;
    std::size_t masked = 0;
  };

  explicit CoverageMasks(std::size_t byteLimit = 1 << 18) : byteLimit_(byteLimit) {}
  // The store of the calling thread.
  static CoverageMasks& forThread();

  // Fills the outline of `key`, lying in the device pixels `pixels`, in `color` through its mask
  // where one is kept or made now, else by `paint`. `time` tells frames apart.
  void fill(QPainter& painter, const Key& key, const QRect& pixels, double time, const QColor& color, const Paint& paint);

  Counts counts() const { return counts_; }
  void clear();

 private:
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Mask {
    QImage coverage;  // the outline painted opaque white: its alpha is the coverage
    QImage colored;   // the coverage in `color`, as last drawn
    std::optional<QRgb> color;
  };

  std::size_t byteLimit_;
  std::size_t bytes_ = 0;
  std::unordered_map<Key, Mask, KeyHash> kept_;
  FrameSightings<Key, KeyHash> seen_;
  Counts counts_;
};

}  // namespace vorbel
