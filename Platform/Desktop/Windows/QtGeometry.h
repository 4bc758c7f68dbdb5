#pragma once
// Conversions between the layer's y-up rectangles and Qt's y-down ones (internal to the layer).
#include "Platform/Desktop/Windows/ScreenSpace.h"

#include <QRect>
#include <QRectF>

namespace vorbel {

// The y-up space of the running application's screens.
ScreenSpace currentScreenSpace();

inline Rect fromQt(const QRectF& rect) { return {{rect.x(), rect.y()}, {rect.width(), rect.height()}}; }
inline QRectF toQt(const Rect& rect) {
  return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}
inline Rect toYUp(const QRect& yDown) { return currentScreenSpace().flip(fromQt(QRectF(yDown))); }
inline QRect toYDown(const Rect& yUp) { return toQt(currentScreenSpace().flip(yUp)).toAlignedRect(); }

}  // namespace vorbel
