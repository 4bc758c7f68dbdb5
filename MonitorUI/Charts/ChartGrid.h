#pragma once
// The faint grid inside a chart's plot: vertical lines under the interior time labels and
// horizontal lines at chosen values, each with a small value label.
#include <vector>

namespace vorbel {

namespace ChartGrid {

// Fractions of the width under the interior labels of a row of `labelCount` (the end labels sit
// on the edges, which get no line).
std::vector<double> timeFractions(int labelCount);

// True when two value labels fit between lines this far apart.
inline bool hasRoomForTwoLabels(double spacing) { return spacing >= 31; }

// A one-point line's position centred on a pixel row or column: round(v) + 0.5.
double pixelCentre(double v);

}  // namespace ChartGrid

}  // namespace vorbel
