#pragma once
// Where a history chart draws differently from one sample to the next. A chart of a long range
// changes once a minute or an hour, when a point lands on its x axis; between those only its
// newest point moves, and only the columns around it need drawing again.
#include "MonitorUI/Charts/ChartPath.h"
#include "Platform/ViewKit/Geometry.h"

#include <optional>

namespace vorbel {

namespace ChartChange {

// The columns in which a smooth line (and the area under it) through `now` differs from one
// through `before`: from two points before the first point that differs to two points after the
// last, as a Catmull-Rom curve bends through its neighbours, `reach` wider on each side for the
// line's width and the marks on it, over `height` and `reach` above and below. Empty when no
// point differs; none when the counts differ (every point moved).
std::optional<Rect> columns(const ChartPoints& before, const ChartPoints& now, double width, double height, double reach);

// The union of two changes of one drawing; none when either is all of it.
std::optional<Rect> together(const std::optional<Rect>& a, const std::optional<Rect>& b);

}  // namespace ChartChange

}  // namespace vorbel
