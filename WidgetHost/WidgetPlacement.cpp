#include "WidgetHost/WidgetPlacement.h"

#include <algorithm>
#include <limits>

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
  return {area.right() + 1 - widgetMargin - size.width(), top};
}

QPoint fittedToScreens(QPoint stored, QSize size, const std::vector<QRect>& areas) {
  // A place edited by hand can be anything; far beyond every screen is far enough, and keeps
  // the sums below inside an int.
  constexpr int kFarthest = 1'000'000;
  stored = {std::clamp(stored.x(), -kFarthest, kFarthest), std::clamp(stored.y(), -kFarthest, kFarthest)};
  const QRect widget(stored, size);
  if (areas.empty() || std::any_of(areas.begin(), areas.end(), [&](const QRect& area) { return area.intersects(widget); })) {
    return stored;
  }
  const QRect* nearest = nullptr;
  long long nearestDistance = std::numeric_limits<long long>::max();
  for (const QRect& area : areas) {
    const long long distance = distanceSquared(widget, area);
    if (distance < nearestDistance) {
      nearest = &area;
      nearestDistance = distance;
    }
  }
  return {clampedInto(stored.x(), size.width(), nearest->left(), nearest->width()),
          clampedInto(stored.y(), size.height(), nearest->top(), nearest->height())};
}

}  // namespace vorbel
