#pragma once
// The faint grid inside a chart's plot: vertical lines under the interior time labels and
// horizontal lines at chosen values, each with a small value label.
#include "Platform/ViewKit/Geometry.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorbel {

class GraphicsContext;

namespace ChartGrid {

// Fractions of the width under the interior labels of a row of `labelCount` (the end labels sit
// on the edges, which get no line).
std::vector<double> timeFractions(int labelCount);

// True when two value labels fit between lines this far apart.
inline bool hasRoomForTwoLabels(double spacing) { return spacing >= 31; }

// A one-point grid line at v (a row or a column), on whole device pixels at `displayScale`
// pixels per point (0: one per point) so that it is crisp at any scale: it starts on the pixel
// edge nearest the whole point v rounds to, and covers as many pixels as a point does, at least
// one. At scales 1 and 2 that is a line one point wide centred on round(v) + 0.5.
struct PixelLine {
  double centre = 0;
  double width = 1;
  bool operator==(const PixelLine&) const = default;
};
PixelLine pixelLine(double v, double displayScale);

// One path of vertical lines at the time fractions, each on whole pixel columns, in the grid colour.
void drawTimeLines(int labelCount, GraphicsContext& context, Size size);

// A horizontal line at y (on whole pixel rows) across the width, and its small value label at the
// left: hanging just under the line when `labelBelow`, else sitting just above it.
void drawValueLine(double y, const std::optional<std::string>& label, bool labelBelow, GraphicsContext& context,
                   double width);
// The value label of the line at y alone, placed as drawValueLine places it: for a chart whose
// plot covers its grid lines but must leave their labels readable.
void drawValueLabel(double y, const std::string& label, bool labelBelow, GraphicsContext& context);
// The rows a value label of the line at y covers, placed as drawValueLabel places it, top first:
// for telling whether two labels would draw over each other.
std::pair<double, double> valueLabelRows(double y, bool labelBelow);

}  // namespace ChartGrid

}  // namespace vorbel
