#pragma once
// How many device rows a picture is painted in at a time.

namespace vorbel {

// Qt's raster engine hands a translucent fill that covers 96 spans or more to its thread pool
// and blocks until the pool is done: thread wake-ups at every large fill of a live picture.
// Pictures are therefore painted in bands of at most this many device rows (an antialiased edge
// can give a row up to three spans), where a fill stays on the painting thread unless its
// outline crosses the rows many times over (a dense chart line at a high scale).
constexpr int kPaintBandRows = 30;

// A small area (a chart's newest columns, a changing figure) is painted in one pass instead: a
// copy of a kept picture gives each row one span, so fewer than 96 rows stay on the painting
// thread, and band by band every band would draw the same line or layers again.
constexpr int kSmallPaintAreaSide = 3 * kPaintBandRows;

// How many device rows of an area that many device pixels wide and high one pass paints.
constexpr int paintPassRows(int columns, int rows) {
  return columns <= kSmallPaintAreaSide && rows <= kSmallPaintAreaSide ? kSmallPaintAreaSide : kPaintBandRows;
}

// The same for a window's repaint, which mostly copies kept pictures (a sliding chart's, a kept
// canvas's): a sliver of any height no wider than a band is high (the few columns a slide
// changed) goes in passes as high as a small area, each pass drawing every view over it again.
constexpr int windowPassRows(int columns, int rows) {
  return columns <= kPaintBandRows ? kSmallPaintAreaSide : paintPassRows(columns, rows);
}

}  // namespace vorbel
