#include "MonitorUI/Charts/ChartChange.h"

#include <algorithm>

namespace vorbel {

namespace ChartChange {

namespace {

// The x of the nearest present point at or before `index` (searching down), or at or after it
// (searching up); the chart's edge when there is none.
double presentX(const ChartPoints& points, std::ptrdiff_t index, int direction, double edge) {
  for (std::ptrdiff_t i = index; i >= 0 && i < std::ptrdiff_t(points.size()); i += direction)
    if (points[std::size_t(i)]) return points[std::size_t(i)]->x;
  return edge;
}

}  // namespace

std::optional<Rect> columns(const ChartPoints& before, const ChartPoints& now, double width, double height, double reach) {
  if (before.size() != now.size()) return std::nullopt;
  std::optional<std::size_t> first, last;
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (before[i] == now[i]) continue;
    if (!first) first = i;
    last = i;
  }
  if (!first) return Rect{};
  const std::ptrdiff_t from = std::ptrdiff_t(*first) - 2, to = std::ptrdiff_t(*last) + 2;
  // Either drawing's points bound the change: a point that moved sideways counts at both places.
  const double left = std::min(presentX(before, from, -1, 0), presentX(now, from, -1, 0));
  const double right = std::max(presentX(before, to, 1, width), presentX(now, to, 1, width));
  return Rect{{left - reach, -reach}, {right - left + 2 * reach, height + 2 * reach}};
}

std::optional<Rect> together(const std::optional<Rect>& a, const std::optional<Rect>& b) {
  if (!a || !b) return std::nullopt;
  if (a->width() <= 0 || a->height() <= 0) return b;
  if (b->width() <= 0 || b->height() <= 0) return a;
  return a->unionWith(*b);
}

}  // namespace ChartChange

}  // namespace vorbel
