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
#include "Platform/ViewKit/Layers/PathElements.h"
#include "Platform/ViewKit/Layers/WholePixelFill.h"

#include <QPainterPath>
#include <QRectF>

#include <array>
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

// An end of a split outline: the outline's rows from its side to the cut across it.
struct OutlineEnd {
  double top = 0, bottom = 0;  // in the painter's coordinates: the outline's side and the cut, in order down
  int cutRow = 0;              // the device row at the cut (the middle's first row, or the one past it)
  unsigned corners = 0;        // the rounded corners it holds
  int rows = 0;                // the device rows it is rasterised in
};

// An outline split into the whole device rows between its ends and the ends themselves.
struct OutlineSplit {
  QRectF middle;  // in the painter's coordinates: whole device pixels, but for rounding
  QRectF outline;  // what was split, and its corners' radius
  double radius = 0;
  // The ends down or up to the middle, the top one first, but for an end that has no rows or
  // lies beyond the rows the clip reaches.
  std::array<OutlineEnd, 2> ends;
  int endCount = 0;
};
// None where splitting could change a pixel (sides within a device pixel, a turned, sheared or
// flipped painter, a device pixel ratio that does not map whole pixels back exactly, a painter
// that records instead of rasterising) or leaves no row between the ends.
std::optional<OutlineSplit> splitOutline(const QPainter& painter, const QRectF& r, double radius, unsigned rounded);
// The outline of an end of `split`, going round as the whole outline does.
QPainterPath endOutline(const OutlineSplit& split, const OutlineEnd& end);
// The same into `into`, in the room it has: ends are built at every frame.
void endOutline(const OutlineSplit& split, const OutlineEnd& end, QPainterPath& into);
// Its elements alone, the very ones the path holds: enough to find its mask.
void endOutline(const OutlineSplit& split, const OutlineEnd& end, PathElements& into);
// Fills `split` on `painter` as the outline it came from fills, through a clip of `clip`.
void fillSplit(QPainter& painter, const OutlineSplit& split, const QColor& color, ClipShape clip);
// Fills the middle of `split` alone.
void fillMiddle(QPainter& painter, const OutlineSplit& split, const QColor& color, ClipShape clip);

}  // namespace vorbel
