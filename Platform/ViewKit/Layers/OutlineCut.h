#pragma once
// A filled outline cut down to the rows of the device a painter's clip reaches. Qt rasterises
// every row an outline spans, however few of them the clip lets through: a per-core bar 130
// pixels tall, repainted in a band of a few rows at its moving top, was rasterised whole at
// every frame. Where only vertical straight sides cross a whole device row, the pixels in the
// rows on one side of it do not depend on how far the sides go on the other: Qt's rasteriser
// gives a vertical edge the same coverage in each row it crosses. Moving the vertices beyond
// such rows onto them therefore fills the rows the clip reaches with the very same pixels.
#include <QPainterPath>

#include <optional>

class QPainter;

namespace vorbel {

// `outline` (in the painter's coordinates) with its vertices above and below the rows the
// painter's clip reaches (and a row more on each side, for rounding) moved onto those rows.
// None when there is nothing to cut, or when cutting could change a pixel the clip lets
// through: a curve or a slanted side crosses the cut, or the painter turns or shears.
std::optional<QPainterPath> outlineCutToClipRows(const QPainter& painter, const QPainterPath& outline);

}  // namespace vorbel
