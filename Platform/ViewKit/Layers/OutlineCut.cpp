#include "Platform/ViewKit/Layers/OutlineCut.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace vorbel {

std::optional<QPainterPath> outlineCutToClipRows(const QPainter& painter, const QPainterPath& outline) {
  // A rounded rectangle has 17 vertices; larger outlines are left whole.
  constexpr int kMostVertices = 32;
  const int count = outline.elementCount();
  if (!painter.hasClipping() || count > kMostVertices) return std::nullopt;
  const QTransform& t = painter.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m22() <= 0) return std::nullopt;
  const QRectF clip = t.mapRect(painter.clipBoundingRect());
  // A row clear of the clip on each side: a vertex moved onto a cut lands within a hair of it.
  const double top = std::floor(clip.top()) - 1, bottom = std::ceil(clip.bottom()) + 1;
  // Each vertex, and where it lies: above the cut rows (-1), within them (0) or below (1).
  std::array<QPainterPath::Element, kMostVertices> vertices;
  std::array<int, kMostVertices> side;
  bool beyond = false;
  for (int i = 0; i < count; ++i) {
    vertices[i] = outline.elementAt(i);
    const double y = t.m22() * vertices[i].y + t.dy();
    side[i] = y < top ? -1 : y > bottom ? 1 : 0;
    beyond = beyond || side[i] != 0;
  }
  if (!beyond) return std::nullopt;
  // A side from a vertex to one on another side of a cut must be vertical; a curve, with the
  // point it starts from, must lie within the cut rows.
  const auto crossesStraight = [&](int from, int to) { return side[from] == side[to] || vertices[from].x == vertices[to].x; };
  int subpathStart = 0;
  for (int i = 0; i < count; ++i) {
    const QPainterPath::Element& e = vertices[i];
    if (e.isMoveTo()) {
      if (i > 0 && !crossesStraight(i - 1, subpathStart)) return std::nullopt;  // the fill closes it
      subpathStart = i;
    } else if (e.isLineTo()) {
      if (!crossesStraight(i - 1, i)) return std::nullopt;
    } else if (side[i] != 0 || (e.isCurveTo() && side[i - 1] != 0)) {
      return std::nullopt;
    }
  }
  if (!crossesStraight(count - 1, subpathStart)) return std::nullopt;
  QPainterPath cut = outline;
  for (int i = 0; i < count; ++i)
    if (side[i] != 0) cut.setElementPositionAt(i, vertices[i].x, ((side[i] < 0 ? top : bottom) - t.dy()) / t.m22());
  return cut;
}

}  // namespace vorbel
