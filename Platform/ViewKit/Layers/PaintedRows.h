#pragma once
// Where a picture paints anything. A layer's picture drawn over what lies beneath it leaves every
// pixel that is wholly zero as it was: a live chart's picture is empty above its line and in the
// room kept around it, and comparing those rows with zeros costs a fraction of blending them at
// every frame of its slide.
#include <QImage>
#include <QRect>

namespace vorbel {

// The part of `within` (pixels of `image`, premultiplied ARGB32) from its first to its last row
// holding a pixel that is not wholly zero in its columns; empty when none does. Other formats:
// `within` as it is.
QRect paintedRows(const QImage& image, const QRect& within);

}  // namespace vorbel
