#include "MonitorUI/Charts/ChartChange.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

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

// Whether every present point lies on the chart: Qt leaves out a curve through a point that is
// not a number, and the curve after it then starts further back.
bool allFinite(const ChartPoints& points) {
  return std::all_of(points.begin(), points.end(),
                     [](const std::optional<Point>& p) { return !p || (std::isfinite(p->x) && std::isfinite(p->y)); });
}

// The first and the last index whose point differs, of those from `from` on; none when none does.
std::optional<std::pair<std::size_t, std::size_t>> moved(const ChartPoints& before, const ChartPoints& now,
                                                         std::size_t from) {
  std::optional<std::size_t> first, last;
  for (std::size_t i = from; i < now.size(); ++i) {
    if (before[i] == now[i]) continue;
    if (!first) first = i;
    last = i;
  }
  if (!first) return std::nullopt;
  return std::pair(*first, *last);
}

// The columns of the points from the first to the last that `changed`, with their neighbours.
Rect columnsOf(const ChartPoints& before, const ChartPoints& now, std::pair<std::size_t, std::size_t> changed,
               double width, double height, double reach) {
  // The curves begin at the oldest point: none before it bends them.
  const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, std::ptrdiff_t(changed.first) - 2);
  const std::ptrdiff_t to = std::ptrdiff_t(changed.second) + 2;
  // Either drawing's points bound the change: a point that moved sideways counts at both places.
  const double left = std::min(presentX(before, from, -1, 0), presentX(now, from, -1, 0));
  const double right = std::max(presentX(before, to, 1, width), presentX(now, to, 1, width));
  return Rect{{left - reach, -reach}, {right - left + 2 * reach, height + 2 * reach}};
}

// The first and the last index whose point differs, when both drawings can be compared point by
// point: absent when they cannot, none inside when no point moved.
std::optional<std::optional<std::pair<std::size_t, std::size_t>>> comparedMoves(const ChartPoints& before,
                                                                                 const ChartPoints& now, Known known) {
  if (before.size() != now.size() || (!known.finite && (!allFinite(before) || !allFinite(now)))) return std::nullopt;
  return moved(before, now, known.alike);
}

}  // namespace

std::optional<Rect> columns(const ChartPoints& before, const ChartPoints& now, double width, double height, double reach) {
  const auto changed = comparedMoves(before, now, {});
  if (!changed) return std::nullopt;
  if (!*changed) return Rect{};
  return columnsOf(before, now, **changed, width, height, reach);
}

std::optional<Rect> rowsOfArea(const ChartPoints& before, const ChartPoints& now, double width, double height,
                               double reach, Known known) {
  const auto compared = comparedMoves(before, now, known);
  if (!compared) return std::nullopt;
  if (!*compared) return Rect{};
  const auto changed = **compared;
  const Rect part = columnsOf(before, now, changed, width, height, reach);
  if (part.width() <= 0) return part;
  // The segments through a moved point bend through its neighbours and theirs.
  const std::size_t from = changed.first >= 3 ? changed.first - 3 : 0;
  const std::size_t to = std::min(changed.second + 3, now.size() - 1);
  double top = std::numeric_limits<double>::infinity(), bottom = -top;
  for (std::size_t i = from; i <= to; ++i) {
    if (!before[i] || !now[i]) return part;
    top = std::min({top, before[i]->y, now[i]->y});
    bottom = std::max({bottom, before[i]->y, now[i]->y});
  }
  const double overshoot = (bottom - top) / 6;
  const double minY = std::max(part.minY(), top - overshoot - reach);
  const double maxY = std::min(part.maxY(), bottom + overshoot + reach);
  return Rect{{part.minX(), minY}, {part.width(), std::max(0.0, maxY - minY)}};
}

std::optional<Rect> together(const std::optional<Rect>& a, const std::optional<Rect>& b) {
  if (!a || !b) return std::nullopt;
  if (a->width() <= 0 || a->height() <= 0) return b;
  if (b->width() <= 0 || b->height() <= 0) return a;
  return a->unionWith(*b);
}

}  // namespace ChartChange

}  // namespace vorbel
