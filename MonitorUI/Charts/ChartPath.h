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

namespace ChartPath {

// Values spread evenly from x = 0 to x = width; a single value sits at the right edge. `y` is
// called once per present value, in order.
ChartPoints points(const std::vector<std::optional<double>>& values, double width, const ChartYMapping& y);

// The maximal stretches of present points; never an empty run.
std::vector<std::vector<Point>> runs(const ChartPoints& points);

// A smooth curve through every point of every run (uniform Catmull-Rom as cubic Béziers); a run
// of one point is a zero-length segment, which a round-capped stroke shows as a dot.
Path line(const ChartPoints& points);

// The smooth line of every run of two or more points, closed down to `baselineY`.
Path area(const ChartPoints& points, double baselineY);

// The points a drawing of the columns of `drawn` needs, in order, the others left out: those
// within `reach` of it (a line's width) and the next two on each side beyond, so that every curve
// it shows bends through the same neighbours as in the whole line. A repaint of a few columns then
// builds and fills a few curves, not the whole series, and walks no more of it than they need.
// All of them when `drawn` is none (the whole drawing).
ChartPoints around(const ChartPoints& points, const std::optional<Rect>& drawn, double reach);

}  // namespace ChartPath

}  // namespace vorbel
