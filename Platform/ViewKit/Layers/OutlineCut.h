#pragma once
// Rounded outlines, whole or cut down to the rows of the device a painter's clip reaches. Qt
// rasterises every row an outline spans, however few of them the clip lets through: a per-core
// bar 130 pixels tall, repainted in a band of a few rows at its moving top, was rasterised whole
// at every frame. Qt gives each pixel row the coverage of the edges that cross it alone, and a
// vertical edge the same coverage in each row it crosses. Moving the square corners of an end
// of the outline that lies beyond the rows onto a whole device row past them changes only
// vertical sides and an edge along a row boundary there, so the rows the clip reaches get the
// very same pixels. An end with a rounded corner is left where it is: its curve may reach in.
// For the same reason an outline whose sides lie on whole device columns splits, without a
// pixel changing, into its ends and the whole rows between them, in which a path fills every
// pixel it covers as a rectangle does: a per-core bar on its way, rasterised down its length at
// every frame, is mostly such rows.
#include <QPainterPath>
#include <QRectF>

#include <optional>

class QPainter;

namespace vorbel {

// The corners of an outline, one bit each, in the order it goes round.
enum Corner : unsigned { topLeft = 1, topRight = 2, bottomRight = 4, bottomLeft = 8, allCorners = 15 };

// The device rows a painter's clip reaches, and a row more on each side for rounding, in the
// painter's coordinates.
struct ClipRows {
  double top = 0, bottom = 0;
};
// None when the painter has no clip, or turns, shears or flips what it draws.
std::optional<ClipRows> clipRowsOf(const QPainter& painter);

// `r` with the `rounded` corners rounded by `radius` and the others square, going round as
// QPainterPath::addRoundedRect does, so a corner comes out the same either way.
QPainterPath roundedOutline(const QRectF& r, double radius, unsigned rounded);
// The same with each end whose corners are square and that lies beyond `rows` moved onto them;
// none when no end moves.
std::optional<QPainterPath> roundedOutlineInRows(const QRectF& r, double radius, unsigned rounded, const ClipRows& rows);

// An outline split into the whole device rows between its ends and the ends themselves.
struct OutlineSplit {
  QRectF middle;  // in the painter's coordinates once its transform is reset: whole device pixels
  // The ends down or up to the middle, in the painter's coordinates, but for an end that has no
  // rows or lies beyond the rows the clip reaches.
  QPainterPath ends;
  int endRows = 0;  // the device rows they are rasterised in
};
// None where splitting could change a pixel (sides within a device pixel, a turned, sheared or
// flipped painter, a device pixel ratio that does not map whole pixels back exactly, a painter
// that records instead of rasterising) or leaves no row between the ends.
std::optional<OutlineSplit> splitOutline(const QPainter& painter, const QRectF& r, double radius, unsigned rounded);
// Fills `split` on `painter` as the outline it came from fills.
void fillSplit(QPainter& painter, const OutlineSplit& split, const QColor& color);

}  // namespace vorbel
