#pragma once
// How many device rows a picture is painted in at a time.

namespace vorbel {

// Qt's raster engine hands a translucent fill that covers 96 spans or more to its thread pool
// and blocks until the pool is done: thread wake-ups at every large fill of a live picture.
// Pictures are therefore painted in bands of at most this many device rows (an antialiased edge
// can give a row up to three spans), where a fill stays on the painting thread unless its
// outline crosses the rows many times over (a dense chart line at a high scale).
constexpr int kPaintBandRows = 30;

}  // namespace vorbel
