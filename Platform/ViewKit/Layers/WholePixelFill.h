#pragma once
// Solid fills of rectangles whose edges lie on whole device pixels. Qt's antialiased fill hands
// such a rectangle to its rasterizer, which works out the coverage of each row's end pixels,
// only to find every pixel covered whole; its aliased fill hands the same rows to the same
// blending at full coverage, and shows the very same pixels for less work, even with the render
// hint turned off and on again around it. Only for edges on whole pixels: the aliased fill would
// round an edge within a pixel to a whole one. Not through a clip that may be a path either: the
// aliased fill takes the clip's edge pixels as wholly in or out, where the antialiased one blends
// them by how much the clip covers.
#include <QColor>
#include <QRectF>

class QPainter;

namespace vorbel {

// What the painter's clip may be made of (none counts as rectangles).
enum class ClipShape { rectangles, mayBePath };

// Fills `r` (in the painter's coordinates), whose edges lie on whole pixels of a raster device
// up to rounding error, in `color`, aliased where the clip is of rectangles: the caller knows the
// pixels (a rounded bar's middle rows, between sides on whole columns).
void fillWholePixels(QPainter& painter, const QRectF& r, const QColor& color, ClipShape clip);

}  // namespace vorbel
