#pragma once
// Pictures of small marks (a path filled or stroked in one colour), kept by what they show and
// where they land within a device pixel: a chart's still dot sits at the newest columns, which a
// window draws again every second while the dot stays where it is, and its discs were
// rasterized curve by curve each time. A picture drawn pixel for pixel at the same fraction of a
// pixel shows the same pixels as the mark painted there, under the conditions
// OutlinePictures::picturesAllowed tells.
// A picture is made when a mark is met again: a mark that moves at every sample is only painted.
#include "Platform/ViewKit/Geometry.h"
#include "Platform/ViewKit/Layers/PixelPlace.h"
#include "Platform/ViewKit/Path.h"

#include <QImage>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <vector>

class QPainter;

namespace vorbel {

class MarkPictures {
 public:
  // What a mark shows: its path in the painter's coordinates (its place within a pixel comes
  // with the picture's own), in a colour, filled or stroked.
  struct Mark {
    Path path;
    quint64 color = 0;     // QRgba64
    double lineWidth = 0;  // a stroke of this width; 0: a fill
    int renderHints = 0;   // the painter's: antialiasing makes other pixels
    bool operator==(const Mark&) const = default;
  };
  // How many marks were painted (into the device or into a picture) and how many pictures drawn.
  struct Counts {
    std::size_t painted = 0;
    std::size_t reused = 0;
  };

  // The store of the calling thread: pictures are drawn where they are made.
  static MarkPictures& forThread();

  // Draws `mark`, whose ink lies within `extent` (painter coordinates), through its picture
  // where one is kept or made now, else by `paint`, which paints it on the painter given. The
  // painter must allow pictures.
  void draw(QPainter& painter, const Mark& mark, const Rect& extent, const std::function<void(QPainter&)>& paint);

  Counts counts() const { return counts_; }
  void clear() { kept_.clear(); }

 private:
  struct Kept {
    Mark mark;
    PixelPlace::Fraction place;
    QImage picture;  // none while the mark was met once
  };
  std::vector<Kept> kept_;
  Counts counts_;
};

}  // namespace vorbel
