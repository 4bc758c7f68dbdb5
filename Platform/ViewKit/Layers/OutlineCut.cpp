#include "Platform/ViewKit/Layers/OutlineCut.h"

#include <QPainter>

#include <cmath>
#include <vector>

namespace vorbel {

std::optional<QPainterPath> outlineCutToClipRows(const QPainter& painter, const QPainterPath& outline) {
  if (!painter.hasClipping()) return std::nullopt;
  const QTransform& t = painter.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m22() <= 0) return std::nullopt;
  const QRectF clip = t.mapRect(painter.clipBoundingRect());
  // A row clear of the clip on each side: a vertex moved onto a cut lands within a hair of it.
  const double top = std::floor(clip.top()) - 1, bottom = std::ceil(clip.bottom()) + 1;
  const int count = outline.elementCount();
  // Where each vertex lies: above the cut rows (-1), within them (0) or below (1).
  std::vector<int> side(std::size_t(count), 0);
  bool beyond = false;
  for (int i = 0; i < count; ++i) {
    const double y = t.m22() * outline.elementAt(i).y + t.dy();
    side[std::size_t(i)] = y < top ? -1 : y > bottom ? 1 : 0;
    beyond = beyond || side[std::size_t(i)] != 0;
  }
  if (!beyond) return std::nullopt;
  // A side from a vertex to one on another side of a cut must be vertical; a curve, with the
  // point it starts from, must lie within the cut rows.
  const auto crossesStraight = [&](int from, int to) {
    return side[std::size_t(from)] == side[std::size_t(to)] || outline.elementAt(from).x == outline.elementAt(to).x;
  };
  int subpathStart = 0;
  for (int i = 0; i < count; ++i) {
    const QPainterPath::Element& e = outline.elementAt(i);
    if (e.isMoveTo()) {
      if (i > 0 && !crossesStraight(i - 1, subpathStart)) return std::nullopt;  // the fill closes it
      subpathStart = i;
    } else if (e.isLineTo()) {
      if (!crossesStraight(i - 1, i)) return std::nullopt;
    } else if (side[std::size_t(i)] != 0 || (e.isCurveTo() && side[std::size_t(i - 1)] != 0)) {
      return std::nullopt;
    }
  }
  if (!crossesStraight(count - 1, subpathStart)) return std::nullopt;
  QPainterPath cut = outline;
  for (int i = 0; i < count; ++i) {
    if (const int s = side[std::size_t(i)]; s != 0)
      cut.setElementPositionAt(i, outline.elementAt(i).x, ((s < 0 ? top : bottom) - t.dy()) / t.m22());
  }
  return cut;
}

}  // namespace vorbel
