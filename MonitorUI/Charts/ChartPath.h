#pragma once
// Series geometry shared by every history line: values spread over a width, split into runs at
// gaps, and drawn as a smooth line or a filled area. A missing value is a gap: the line breaks
// there and the area closes on each side of it.
#include "Platform/ViewKit/Geometry.h"
#include "Platform/ViewKit/Path.h"

#include <functional>
#include <optional>
#include <vector>

namespace vorbel {

// One optional point per value, oldest first, y growing downwards.
using ChartPoints = std::vector<std::optional<Point>>;
// A value's vertical position in the drawing.
using ChartYMapping = std::function<double(double)>;

// Points cut to what a drawing of a few columns needs. A first or last point that only bends the
// curve beside it is not drawn to: the line and the area start or end at the point beside it.
struct ChartCut {
  ChartPoints points;
  bool bendsFirst = false;
  bool bendsLast = false;
};

namespace ChartPath {

// Values spread evenly from x = 0 to x = width; a single value sits at the right edge. `y` is
// called once per present value, in order.
ChartPoints points(const std::vector<std::optional<double>>& values, double width, const ChartYMapping& y);

// The maximal stretches of present points; never an empty run.
std::vector<std::vector<Point>> runs(const ChartPoints& points);

// A smooth curve through every point of every run (uniform Catmull-Rom as cubic Béziers); a run
// of one point is a zero-length segment, which a round-capped stroke shows as a dot.
Path line(const ChartPoints& points);
Path line(const ChartCut& cut);

// The smooth line of every run of two or more points, closed down to `baselineY`.
Path area(const ChartPoints& points, double baselineY);
Path area(const ChartCut& cut, double baselineY);

// How far a line `lineWidth` wide (round caps and joins) and the area under it draw beyond their
// curves: half the line and a pixel of antialiasing, which a point covers at every scale drawn.
constexpr double lineReach(double lineWidth) { return lineWidth / 2 + 1; }

// The points a drawing of the columns of `drawn` needs, in order, the others left out: those of
// the curves whose drawing comes within `reach` of it (a line's, `lineReach`), and on each side
// the next one beyond, which only bends the outermost of those curves as in the whole line. The
// cut ends (a line's cap, an area's closing edge) lie at the last points drawn, `reach` outside
// the columns, so every pixel in them is what the whole drawing puts there. A repaint of a few
// columns then builds, fills, strokes and clips a few curves, not the whole series, and walks no
// more of it than they need. All of them when `drawn` is none (the whole drawing).
ChartCut around(const ChartPoints& points, const std::optional<Rect>& drawn, double reach);

}  // namespace ChartPath

}  // namespace vorbel
