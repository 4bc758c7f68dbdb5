#include "Platform/ViewKit/Layers/OutlineCut.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {

// The point of the circle filling `arc` a radius from its centre along (dx, dy), as Qt's arcs
// work out their ends.
QPointF onCircle(const QRectF& arc, double dx, double dy) {
  const QPointF centre = arc.center();
  const double r = arc.width() / 2;
  return {centre.x() + r * dx, centre.y() + r * dy};
}

// Adds the quarter circle filling `arc`'s corner `which`, going round from the side before it,
// joined to the last point by a line: the very points QPainterPath::arcTo gives, which works
// them out from angles at several times the cost.
template <class Path>
void addCornerArc(Path& p, const QRectF& arc, Corner which) {
  constexpr double kappa = 0.5522847498;  // a quarter circle's handles, as Qt's
  const double x = arc.x(), y = arc.y(), d = arc.width(), r = d / 2, k = r * kappa;
  const auto quarter = [&](QPointF from, QPointF handle1, QPointF handle2, QPointF to) {
    p.lineTo(from);
    p.cubicTo(handle1, handle2, to);
  };
  switch (which) {
    case topLeft: quarter(onCircle(arc, -1, 0), {x, y + r - k}, {x + r - k, y}, onCircle(arc, 0, -1)); break;
    case topRight: quarter(onCircle(arc, 0, -1), {x + r + k, y}, {x + d, y + r - k}, onCircle(arc, 1, 0)); break;
    case bottomRight: quarter(onCircle(arc, 1, 0), {x + d, y + r + k}, {x + r + k, y + d}, onCircle(arc, 0, 1)); break;
    case bottomLeft: quarter(onCircle(arc, 0, 1), {x + r - k, y + d}, {x, y + r + k}, onCircle(arc, -1, 0)); break;
    default: break;
  }
}

// Adds the outline of `r` as roundedOutline goes round it, with its square corners at the top
// at `top` and those at the bottom at `bottom`, and a square top left's starting point between.
template <class Path>
void addOutlineBetween(Path& p, const QRectF& r, double c, unsigned rounded, double top, double bottom) {
  const double x = r.x(), y = r.y(), w = r.width(), h = r.height(), d = 2 * c;
  const auto corner = [&](Corner which, QRectF arc, QPointF square) {
    if (rounded & which) addCornerArc(p, arc, which);
    else p.lineTo(square);
  };
  const QRectF first(x, y, d, d);
  p.moveTo(onCircle(first, -1, 0));
  const int start = p.elementCount() - 1;  // a path cleared for reuse holds a move of its own, which this one takes
  if (!(rounded & topLeft)) {
    const QPointF from = p.elementAt(start);
    if (const double within = std::clamp(from.y(), top, bottom); within != from.y()) p.setElementPositionAt(start, from.x(), within);
  }
  corner(topLeft, first, {x, top});
  corner(topRight, {x + w - d, y, d, d}, {x + w, top});
  corner(bottomRight, {x + w - d, y + h - d, d, d}, {x + w, bottom});
  corner(bottomLeft, {x, y + h - d, d, d}, {x, bottom});
  p.closeSubpath();
}

QPainterPath outlineBetween(const QRectF& r, double c, unsigned rounded, double top, double bottom) {
  QPainterPath p;
  addOutlineBetween(p, r, c, rounded, top, bottom);
  return p;
}

bool onWholePixel(double v) { return std::abs(v - std::round(v)) < 1e-6; }

// Whether device pixel edges divided by `ratio`, as a painter without a transform takes them,
// land back on the same edges.
bool mapsBackExactly(const QRect& device, double ratio) {
  for (const int edge : {device.left(), device.top(), device.right() + 1, device.bottom() + 1}) {
    if (edge / ratio * ratio != edge) return false;
  }
  return true;
}

}  // namespace

std::optional<ClipRows> clipRowsOf(const QPainter& painter) {
  if (!painter.hasClipping()) return std::nullopt;
  const QTransform& t = painter.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m22() <= 0) return std::nullopt;
  const QRectF clip = t.mapRect(painter.clipBoundingRect());
  // A row clear of the clip on each side: a corner moved onto a cut lands within a hair of it.
  const double top = std::floor(clip.top()) - 1, bottom = std::ceil(clip.bottom()) + 1;
  return ClipRows{(top - t.dy()) / t.m22(), (bottom - t.dy()) / t.m22()};
}

QPainterPath roundedOutline(const QRectF& r, double c, unsigned rounded) {
  if (c <= 0 || rounded == 0) {
    QPainterPath p;
    p.addRect(r);
    return p;
  }
  if (rounded == allCorners) {
    QPainterPath p;
    p.addRoundedRect(r, c, c);
    return p;
  }
  return outlineBetween(r, c, rounded, r.top(), r.bottom());
}

std::optional<QPainterPath> roundedOutlineInRows(const QRectF& r, double c, unsigned rounded, const ClipRows& rows) {
  // Without a rounded corner Qt may fill the outline as a rectangle, with edges of its own.
  if (c <= 0 || rounded == 0 || r.bottom() <= rows.top || r.top() >= rows.bottom) return std::nullopt;
  const bool cutTop = !(rounded & (topLeft | topRight)) && r.top() < rows.top;
  const bool cutBottom = !(rounded & (bottomLeft | bottomRight)) && r.bottom() > rows.bottom;
  if (!cutTop && !cutBottom) return std::nullopt;
  return outlineBetween(r, c, rounded, cutTop ? rows.top : r.top(), cutBottom ? rows.bottom : r.bottom());
}

std::optional<OutlineSplit> splitOutline(const QPainter& painter, const QRectF& r, double c, unsigned rounded) {
  // Rasterised here, not recorded: played back elsewhere, a join could show.
  if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster) return std::nullopt;
  const QTransform& t = painter.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0) return std::nullopt;
  const QRectF device = t.mapRect(r);
  if (!onWholePixel(device.left()) || !onWholePixel(device.right())) return std::nullopt;
  // The rows a rounded end's curves reach; a square end reaches only the rows it lies in.
  const double curveRows = c > 0 ? c * t.m22() : 0;
  const double topRows = rounded & (topLeft | topRight) ? curveRows : 0;
  const double bottomRows = rounded & (bottomLeft | bottomRight) ? curveRows : 0;
  const double top = onWholePixel(device.top() + topRows) ? std::round(device.top() + topRows) : std::ceil(device.top() + topRows);
  const double bottom = onWholePixel(device.bottom() - bottomRows) ? std::round(device.bottom() - bottomRows)
                                                                   : std::floor(device.bottom() - bottomRows);
  if (bottom <= top) return std::nullopt;
  const QRect middle(int(std::round(device.left())), int(top), int(std::round(device.width())), int(bottom - top));
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  if (!mapsBackExactly(middle, ratio)) return std::nullopt;
  const std::optional<ClipRows> clip = clipRowsOf(painter);
  const auto rowsShow = [&](double from, double to) { return from < to && (!clip || (to > clip->top && from < clip->bottom)); };
  const double cutTop = (top - t.dy()) / t.m22(), cutBottom = (bottom - t.dy()) / t.m22();
  OutlineSplit split{QRectF(QPointF(r.left(), cutTop), QPointF(r.right(), cutBottom)), r, c};
  if (rowsShow(r.top(), cutTop)) {
    split.ends[split.endCount++] = {r.top(), cutTop, int(top), rounded & (topLeft | topRight), int(top - std::floor(device.top()))};
  }
  if (rowsShow(cutBottom, r.bottom())) {
    split.ends[split.endCount++] = {cutBottom, r.bottom(), int(bottom), rounded & (bottomLeft | bottomRight),
                                    int(std::ceil(device.bottom()) - bottom)};
  }
  return split;
}

QPainterPath endOutline(const OutlineSplit& split, const OutlineEnd& end) {
  QPainterPath p;
  endOutline(split, end, p);
  return p;
}

void endOutline(const OutlineSplit& split, const OutlineEnd& end, QPainterPath& into) {
  into.clear();
  addOutlineBetween(into, split.outline, split.radius, end.corners, end.top, end.bottom);
}

void endOutline(const OutlineSplit& split, const OutlineEnd& end, PathElements& into) {
  into.clear();
  addOutlineBetween(into, split.outline, split.radius, end.corners, end.top, end.bottom);
}

void fillSplit(QPainter& painter, const OutlineSplit& split, const QColor& color, ClipShape clip) {
  // Both ends in one path, filled at once: they share no row.
  QPainterPath ends;
  for (int i = 0; i < split.endCount; ++i) {
    const OutlineEnd& end = split.ends[std::size_t(i)];
    addOutlineBetween(ends, split.outline, split.radius, end.corners, end.top, end.bottom);
  }
  if (!ends.isEmpty()) painter.fillPath(ends, color);
  fillMiddle(painter, split, color, clip);
}

void fillMiddle(QPainter& painter, const OutlineSplit& split, const QColor& color, ClipShape clip) {
  fillWholePixels(painter, split.middle, color, clip);
}

}  // namespace vorbel
