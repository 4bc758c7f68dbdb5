#pragma once
// Text in one colour over opaque pixels, blended as Qt blends it, from tables kept per text and
// place within a device pixel. A chart's guide labels lie over a plot that slides beneath them,
// and a window draws them again in every band of every frame in which the plot moves.
//
// Over opaque pixels Qt blends glyphs in a gamma-corrected space: a picture of the text,
// composed over what lies beneath, shows other pixels. But each pixel the text touches ends,
// channel by channel, as a function of that channel's level beneath it alone. Qt is asked that
// function once, by drawing the text over each of the 256 grey levels (as dear as a few hundred
// draws), and later draws look it up. Only texts that stay for long are drawn so, and each is
// read only once it has been drawn a few times at one place.
#include "Platform/ViewKit/Internal/TextEngine.h"
#include "Platform/ViewKit/Layers/PixelPlace.h"

#include <QColor>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class QPainter;

namespace vorbel {

class KeptTextBlends {
 public:
  struct Counts {
    std::size_t looked = 0;  // draws from tables
    std::size_t read = 0;    // texts whose tables were read from Qt
  };

  // The store of the calling thread.
  static KeptTextBlends& forThread();

  // Draws `layout` leading-aligned in `frame` (painter coordinates), its ink within `ink`, in
  // `color` onto the image the painter paints, from kept tables. False when Qt must draw it:
  // too few sightings yet, a painter on no image, turned, clipped by more than a rectangle on
  // whole pixels, at part opacity or in another blend mode, or a pixel beneath it not opaque.
  bool draw(QPainter& painter, const TextLayout& layout, const Rect& frame, const Rect& ink, const QColor& color);

  Counts counts() const { return counts_; }
  void clear() { kept_.clear(); }

 private:
  // A text's lookups at one place: its pixels' functions, each kept once, and for each pixel of
  // its extent the one it takes (none where the text leaves the pixel as it is).
  struct Kept {
    std::vector<TextLine> lines;
    std::vector<double> spanSizes;
    QColor color;
    PixelPlace::Fraction place;
    int renderHints = 0;
    int sightings = 0;
    QSize size;  // of the extent, in device pixels
    std::vector<std::array<std::uint8_t, 3 * 256>> levels;  // red, green, blue for each level beneath
    std::vector<std::uint16_t> pixelLevels;                  // index into `levels`, row by row
  };
  static constexpr std::uint16_t kUntouched = 0xffff;

  // Reads `kept`'s tables by drawing the text over each grey level into the device pixels `pixels`.
  void read(Kept& kept, const QPainter& painter, const TextLayout& layout, const Rect& frame, const QRect& pixels) const;

  std::vector<Kept> kept_;
  Counts counts_;
};

}  // namespace vorbel
