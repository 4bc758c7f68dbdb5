#pragma once
// Small pictures that keep a rounded mask's clip on their painters: a core grid's cells each
// clip their level's fill to their rounded square, and Qt rasterised that outline into a clip
// again for every frame and band the fill moved in. A cell's fill is painted into the picture
// of its mask's size and place within a device pixel, through the clip set there once, and the
// picture copied onto the device. That shows the same pixels as the fill painted there through
// the clip while it is a single drawing (a second one would blend with the first in the picture
// before it blends with what lies below) and the device's painter allows pictures (see
// OutlinePictures::picturesAllowed).
#include "Platform/ViewKit/Layers/PixelPlace.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vorbel {

class MaskedPictures {
 public:
  // A mask: its rectangle's size and rounded corners, in the painter's coordinates.
  struct Mask {
    Size size;
    double radius = 0;
    unsigned corners = 0;
    bool operator==(const Mask&) const = default;
  };

  // The store of the calling thread.
  static MaskedPictures& forThread();

  // Draws what `paint` paints on the painter given, clipped to `outline` (the mask with its
  // rectangle at `origin`, in the painter's coordinates); false, drawing nothing, for a mask
  // too large to keep.
  bool draw(QPainter& painter, const Mask& mask, Point origin, const QPainterPath& outline,
            const std::function<void(QPainter&)>& paint);

  // How many masks were set on a picture's painter, and how many bands of pictures were painted.
  std::size_t clipsSet() const { return clipsSet_; }
  std::size_t bandsPainted() const { return bandsPainted_; }
  std::size_t count() const { return kept_.size(); }
  void clear();

 private:
  struct Key {
    Mask mask;
    PixelPlace::Fraction place;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  // A band of a mask's picture, at one device pixel a pixel, and the painter that holds the
  // mask's clip on it: pictures of fewer rows than a band keep Qt's thread pool asleep.
  struct Band {
    int top = 0;  // in the picture's rows
    QImage picture;
    std::unique_ptr<QPainter> painter;
  };

  std::unordered_map<Key, std::vector<Band>, KeyHash> kept_;
  std::size_t clipsSet_ = 0;
  std::size_t bandsPainted_ = 0;
};

}  // namespace vorbel
