#include "WidgetHost/WidgetPlacement.h"

#include <algorithm>
#include <set>
#include <utility>

namespace vorbel {

namespace {

// The distance from a rectangle to an area, 0 when they meet.
long long distanceSquared(const QRect& rect, const QRect& area) {
  const long long dx = std::max({0, area.left() - rect.right(), rect.left() - area.right()});
  const long long dy = std::max({0, area.top() - rect.bottom(), rect.top() - area.bottom()});
  return dx * dx + dy * dy;
}

// `value` moved so that `length` from it lies within [first, first + room), or `first` when it
// is longer than the room.
int clampedInto(int value, int length, int first, int room) {
  return std::max(first, std::min(value, first + room - length));
}

// The places of a cascade fan out down and to the left from the top right corner, a step apart:
// the first one no widget's top left takes, diagonal after diagonal, so that each widget keeps a
// step-sized top right corner in sight of the ones placed after it (only those above and to the
// right of a place cover that corner, and their diagonals come first). The corner itself when
// all are taken.
QPoint cascaded(const QRect& area, QSize size, const std::vector<QRect>& taken) {
  const QPoint first(area.right() + 1 - widgetMargin - size.width(), area.top() + widgetMargin);
  const int across = std::max(0, (first.x() - area.left() - widgetMargin) / cascadeStep);
  const int down = std::max(0, (area.bottom() + 1 - widgetMargin - size.height() - first.y()) / cascadeStep);
  std::set<std::pair<int, int>> corners;
  for (const QRect& widget : taken) corners.emplace(widget.left(), widget.top());
  for (int diagonal = 0; diagonal <= across + down; ++diagonal) {
    for (int left = std::max(0, diagonal - down); left <= std::min(diagonal, across); ++left) {
      const QPoint place(first.x() - left * cascadeStep, first.y() + (diagonal - left) * cascadeStep);
      if (!corners.contains({place.x(), place.y()})) return place;
    }
  }
  return first;
}

// Enough of a widget shows on `area` to be seen and grabbed: half its width and half its height.
bool showsEnough(const QRect& widget, const QRect& area) {
  const QRect shown = widget.intersected(area);
  return shown.width() * 2 >= widget.width() && shown.height() * 2 >= widget.height();
}

long long overlap(const QRect& widget, const QRect& area) {
  const QRect shown = widget.intersected(area);
  return shown.isEmpty() ? 0 : 1LL * shown.width() * shown.height();
}

}  // namespace

QPoint nextFreePosition(const QRect& area, QSize size, const std::vector<QRect>& taken) {
  const int top = area.top() + widgetMargin;
  const int bottom = area.bottom() + 1 - widgetMargin;
  int columnRight = area.right() + 1 - widgetMargin;
  while (columnRight - size.width() >= area.left() + widgetMargin) {
    const QRect column(QPoint(columnRight - size.width(), area.top()), QPoint(columnRight - 1, area.bottom()));
    int y = top;
    int left = columnRight;
    for (const QRect& widget : taken) {
      if (!widget.intersects(column)) continue;
      y = std::max(y, widget.bottom() + 1 + widgetMargin);
      left = std::min(left, widget.left());
    }
    if (y == top || y + size.height() <= bottom) return {column.left(), y};
    columnRight = left - widgetMargin;
  }
  return cascaded(area, size, taken);
}

QPoint fittedToScreens(QPoint stored, QSize size, const std::vector<QRect>& areas) {
  // A place edited by hand can be anything; far beyond every screen is far enough, and keeps
  // the sums below inside an int.
  constexpr int kFarthest = 1'000'000;
  stored = {std::clamp(stored.x(), -kFarthest, kFarthest), std::clamp(stored.y(), -kFarthest, kFarthest)};
  const QRect widget(stored, size);
  if (areas.empty() || std::any_of(areas.begin(), areas.end(), [&](const QRect& area) { return showsEnough(widget, area); })) {
    return stored;
  }
  // Into the area it overlaps most, else the nearest.
  const auto nearer = [&widget](const QRect& a, const QRect& b) {
    return std::pair(distanceSquared(widget, a), -overlap(widget, a)) < std::pair(distanceSquared(widget, b), -overlap(widget, b));
  };
  const QRect* nearest = &*std::min_element(areas.begin(), areas.end(), nearer);
  return {clampedInto(stored.x(), size.width(), nearest->left(), nearest->width()),
          clampedInto(stored.y(), size.height(), nearest->top(), nearest->height())};
}

}  // namespace vorbel
