#pragma once
// The rounded shape of borderless windows with translucent corners (the dropdown, the floating
// panel, the desktop widgets): a small image of the rounded rectangle, (2r + 1) points square,
// drawn stretched over any size with its r-point corners kept, so the corners never change with
// the window's size; and the same shape as a region of whole points, for a window that must be
// shaped to it where nothing composites.
#include <QImage>
#include <QRectF>
#include <QRegion>
#include <QSize>

class QColor;
class QPainter;

namespace vorbel {

// The rounded rectangle filled in `color` over the whole (2r + 1)-point square, at `scale`
// pixels per point.
QImage roundedMaskImage(double radius, double scale, const QColor& color);

// Draws the mask image stretched over `rect`: its corners as they are, its edges and middle
// stretched.
void drawRoundedMask(QPainter& painter, const QRectF& rect, const QImage& mask, double radius);

// The rounded rectangle of `size` points as a region of whole points: those the shape covers
// fully. A window's shape where translucent corners would show black.
QRegion roundedRegion(QSize size, double radius);

}  // namespace vorbel
