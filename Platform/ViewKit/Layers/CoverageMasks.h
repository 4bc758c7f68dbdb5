#pragma once
// How much of each device pixel a filled outline covers, kept apart from its colour: the ends of
// a bar whose colour settles after each sample keep their place, and were rasterised again, curve
// by curve, at every frame the colour moved. Qt blends a solid fill into a pixel it covers in
// part by the colour scaled by that coverage, and a premultiplied picture by its pixel alike, so
// a picture of the colour scaled by the kept coverage shows the pixels the fill shows, wherever
// the painter allows pictures (see OutlinePictures::picturesAllowed).
// A mask is kept by the outline Qt rasterises (see RasterOutline), which the coverage follows
// alone: the end of a bar on its way, at a new fraction of a pixel each frame, mostly lands on
// the outline of an end filled before. As with outline pictures, a mask is made when an outline
// is met again in a later frame.
#include "Platform/ViewKit/Layers/FrameSightings.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class QPainter;
class QPainterPath;

namespace vorbel {

class PathElements;

class CoverageMasks {
 public:
  // What a mask's pixels depend on, apart from its whole device pixel.
  struct Key {
    std::vector<QPoint> outline;  // as rasterised, from the mask's top left (see rasterOutline)
    int fillRule = 0;
    bool antialiased = true;
    QSize size;         // of the mask, in device pixels
    double ratio = 1;   // the device's pixel ratio, which the mask carries
    bool operator==(const Key&) const = default;
  };
  // How many outlines were painted, and how many drawn from masks.
  struct Counts {
    std::size_t painted = 0;
    std::size_t masked = 0;
  };

  explicit CoverageMasks(std::size_t byteLimit = 1 << 18) : byteLimit_(byteLimit) {}
  // The store of the calling thread.
  static CoverageMasks& forThread();

  // Fills `path`, lying in the device pixels `pixels`, in `color` through its mask where one is
  // kept or made now, else on the painter. `time` tells frames apart.
  void fill(QPainter& painter, const QPainterPath& path, const QRect& pixels, double time, const QColor& color);
  // The same for the path of `elements`, which `path` makes only where it is painted: a mask is
  // found from the elements alone.
  void fill(QPainter& painter, const PathElements& elements, const std::function<const QPainterPath&()>& path,
            const QRect& pixels, double time, const QColor& color);

  Counts counts() const { return counts_; }
  void clear();

 private:
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  // Fills the path `path` makes through its mask, the key's outline worked out where `outlined`.
  void fillOutlined(QPainter& painter, bool outlined, Qt::FillRule rule, const std::function<const QPainterPath&()>& path,
                    const QRect& pixels, double time, const QColor& color);

  struct Mask {
    QImage coverage;  // the outline painted opaque white: its alpha is the coverage
    QImage colored;   // the coverage in `color`, as last drawn
    std::optional<QRgb> color;
  };

  std::size_t byteLimit_;
  std::size_t bytes_ = 0;
  std::unordered_map<Key, Mask, KeyHash> kept_;
  Key probe_;  // the key looked up, kept for its points' room
  // Outlines met by their keys' hashes: two that share one only have a mask made a frame early.
  FrameSightings<std::size_t, std::hash<std::size_t>> seen_;
  Counts counts_;
};

}  // namespace vorbel
