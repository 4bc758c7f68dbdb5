#pragma once
// Where a repainted area of a window shows its picture before moved sideways by whole device
// pixels (a sliding chart), or unmoved, told from the pixels themselves: the window can then
// have the display server move the pixels it shows and send only those that differ after the
// move (a chart whose filled shape is alike along its width may differ least unmoved).
// Whatever moved with the chart and whatever did not (a grid beneath it, labels or a marker
// over it), the move plus the pixels that differ make the new picture exactly.
#include <QImage>
#include <QRegion>

#include <optional>

namespace vorbel {

struct SlidPixels {
  int dx = 0;         // device pixels the area's picture moved; negative: to the left; 0: unmoved
  // Device pixels of the area that hold every pixel differing from the moved picture: those
  // of nearby rectangles joined, where that sends few pixels more in fewer rectangles.
  QRegion differing;
  long area = 0;  // how many pixels `differing` holds
};

// The move of `before` (the area's pixels as they were) that leaves the fewest pixels differing
// from `after`'s pixels at `at`: whole multiples of `stepPixels`, at most `mostSteps` of them
// either way, or none. None when it leaves half the area or more to send, or `before` is not
// an area of `after` in 32-bit pixels.
std::optional<SlidPixels> slidPixels(const QImage& before, const QImage& after, QPoint at, int stepPixels,
                                     int mostSteps);

}  // namespace vorbel
