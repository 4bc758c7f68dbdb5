#pragma once
// Where a history chart draws differently from one sample to the next. A chart of a long range
// changes once a minute or an hour, when a point lands on its x axis; between those only its
// newest point moves, and only the columns around it need drawing again.
#include "MonitorUI/Charts/ChartPath.h"
#include "Platform/ViewKit/Geometry.h"

#include <cstddef>
#include <optional>

namespace vorbel {

namespace ChartChange {

// The columns in which a smooth line (and the area under it) through `now` differs from one
// through `before`: from two points before the first point that differs to two points after the
// last, as a Catmull-Rom curve bends through its neighbours, `reach` wider on each side for the
// line's width and the marks on it, over `height` and `reach` above and below. Empty when no
// point differs; none when the counts differ (every point moved) or a point is not a number.
std::optional<Rect> columns(const ChartPoints& before, const ChartPoints& now, double width, double height, double reach);

// The part of `columns` in which a line and the area under it down to a baseline differ: only
// the rows the old and the new curves through the moved points take (a Catmull-Rom segment stays
// within a sixth of its neighbours' spread beyond them), `reach` above and below; the fill below
// both curves is alike. Over the whole height when a point near the moved ones is missing in
// either (an area's run then ends there and drops to its baseline).
// What a caller knows of two drawings without looking at them: a chart fed a new second knows
// its day of minutes alike, and need not walk it.
struct Known {
  std::size_t alike = 0;  // how many of the oldest points are the same in both
  bool finite = false;    // every point of both is a number
};
std::optional<Rect> rowsOfArea(const ChartPoints& before, const ChartPoints& now, double width, double height,
                               double reach, Known known = {});

// The union of two changes of one drawing; none when either is all of it.
std::optional<Rect> together(const std::optional<Rect>& a, const std::optional<Rect>& b);

}  // namespace ChartChange

}  // namespace vorbel
