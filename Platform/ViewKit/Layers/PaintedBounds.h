#pragma once
// Where a picture paints anything. A layer's picture drawn over what lies beneath it leaves every
// pixel that is wholly zero as it was: a live chart's picture is mostly empty above its line and
// in the room kept around it, and blending those rows again at every frame of its slide costs
// more than finding them once for each picture.
#include <QImage>
#include <QRect>

namespace vorbel {

// The smallest rectangle of `image` (premultiplied ARGB32) holding every pixel that is not wholly
// zero; empty when none is. Other formats: the whole image. A picture is looked at once while it
// stays the same (Qt's cache key): a layer's contents are not drawn over while they are shown.
QRect paintedBounds(const QImage& image);

}  // namespace vorbel
