#pragma once
// Pictures of filled and stroked rounded outlines, kept by what they show and where they land
// within a device pixel: the tracks of a core grid and of per-core bars keep their size and
// colour for minutes, and were rasterised again, curve by curve, at every frame in which a
// neighbour moved. A picture drawn pixel for pixel at the same fraction of a pixel shows the
// same pixels as the outline painted there: Qt blends a pixel an outline covers in part and the
// premultiplied pixel of its picture alike. That holds while nothing else scales the coverage:
// at full opacity, blending over, with the painter clipped by rectangles at most, and for
// strokes wider than a device pixel.
// A picture is made when an outline is asked for at one place in a pixel again in a later
// frame: an outline that changes at every frame (a bar on its way) is only painted, however
// many bands of a window it is painted in.
#include "Platform/ViewKit/Geometry.h"
#include "Platform/ViewKit/Layers/FrameSightings.h"
#include "Platform/ViewKit/Layers/PixelPlace.h"

#include <QImage>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <unordered_map>

class QPainter;

namespace vorbel {

class OutlinePictures {
 public:
  // What an outline shows, apart from where it lies.
  struct Outline {
    Size size;           // of the outline's rectangle, in the painter's coordinates
    double radius = 0;   // of its rounded corners
    unsigned corners = 0;  // which corners are rounded, one bit each
    quint64 color = 0;  // QRgba64
    double lineWidth = 0;  // a stroke of this width; 0: a fill
    bool operator==(const Outline&) const = default;
  };
  // How many outlines were painted (into the device or into a picture) and how many pictures drawn.
  struct Counts {
    std::size_t painted = 0;
    std::size_t reused = 0;
  };

  explicit OutlinePictures(std::size_t byteLimit = 1 << 20) : byteLimit_(byteLimit) {}
  // The store of the calling thread: pictures are drawn where they are made.
  static OutlinePictures& forThread();

  // Whether a kept picture shows what painting on `painter` would: see above. `pathClipped`
  // tells whether the painter's clip holds a path; `lineWidth` is the stroke's, 0 for a fill.
  static bool picturesAllowed(const QPainter& painter, bool pathClipped, double lineWidth);
  // Draws `outline` with its rectangle at `origin` (painter coordinates) through its picture
  // where one is kept or made now, else by `paint`, which paints it on the painter given.
  // `time` tells frames apart (the layers' time). The painter must allow pictures.
  void draw(QPainter& painter, const Outline& outline, Point origin, double time,
            const std::function<void(QPainter&)>& paint);

  Counts counts() const { return counts_; }
  std::size_t count() const { return kept_.size(); }
  void clear();

 private:
  struct Key {
    Outline outline;
    PixelPlace::Fraction place;  // of the outline's extent
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };

  std::size_t byteLimit_;
  std::size_t bytes_ = 0;
  std::unordered_map<Key, QImage, KeyHash> kept_;
  FrameSightings<Key, KeyHash> seen_;
  Counts counts_;
};

}  // namespace vorbel
