#pragma once
// The area of a paint cut into bands a few dozen device rows high, each on whole device pixels.
// Qt's raster painter hands any fill that covers more rows than that to its thread pool and
// blocks until the pool is done: two thread wake-ups for every large fill, several times a
// second on a live window. Drawn band by band, every fill stays on the painting thread, and
// each band is a plain rectangle to clip to.
#include "Platform/ViewKit/Internal/PaintBandRows.h"

#include <QRectF>
#include <QRegion>

#include <vector>

namespace vorbel {

// The region's rectangles (in logical pixels) cut into bands of at most kPaintBandRows device
// rows (a small rectangle whole, a narrow one in taller bands: windowPassRows), top to bottom,
// covering exactly the device pixels the region covers.
std::vector<QRectF> paintBands(const QRegion& region, double devicePixelRatio);

// A repaint rectangle (logical pixels, in a widget at `originInWindow`) grown until each edge
// falls on a whole device pixel of the window. At a fractional ratio a logical edge can fall
// inside a device pixel, which the paint then covers only in part: that pixel is left blended
// with the frame before, a faint seam along every repainted figure. At 1.5 every second logical
// pixel is whole, at 1.25 every fourth; a ratio with no such step up to 16 is left as it is.
QRect deviceAlignedRect(const QRect& rect, double devicePixelRatio, QPoint originInWindow);

}  // namespace vorbel
