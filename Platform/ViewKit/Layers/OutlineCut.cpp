#include "Platform/ViewKit/Layers/OutlineCut.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {

// The outline of `r` as roundedOutline goes round it, with its square corners at the top at
// `top` and those at the bottom at `bottom`, and a square top left's starting point between.
QPainterPath outlineBetween(const QRectF& r, double c, unsigned rounded, double top, double bottom) {
  QPainterPath p;
  const double x = r.x(), y = r.y(), w = r.width(), h = r.height(), d = 2 * c;
  const auto corner = [&](Corner which, QRectF arc, double startAngle, QPointF square) {
    if (rounded & which) p.arcTo(arc, startAngle, -90);
    else p.lineTo(square);
  };
  p.arcMoveTo(x, y, d, d, 180);
  if (!(rounded & topLeft)) {
    const QPointF start = p.elementAt(0);
    if (const double within = std::clamp(start.y(), top, bottom); within != start.y()) p.setElementPositionAt(0, start.x(), within);
  }
  corner(topLeft, {x, y, d, d}, 180, {x, top});
  corner(topRight, {x + w - d, y, d, d}, 90, {x + w, top});
  corner(bottomRight, {x + w - d, y + h - d, d, d}, 0, {x + w, bottom});
  corner(bottomLeft, {x, y + h - d, d, d}, 270, {x, bottom});
  p.closeSubpath();
  return p;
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

}  // namespace vorbel
