#pragma once
// A view-kit colour as Qt paints it (Display P3 converted to sRGB).
#include <QColor>

#include "Platform/ViewKit/Color.h"

namespace vorbel {

inline QColor toQColor(const Color& color) {
  const Color srgb = color.toSRGB();
  return QColor::fromRgbF(float(srgb.red), float(srgb.green), float(srgb.blue), float(srgb.opacity));
}

}  // namespace vorbel
