#pragma once
// The "Trace" section of a result: a heading, the charts two to a row, and one events strip
// per result with a legend. Draws only.
#include <string>
#include <vector>

#include "Platform/ViewKit/View.h"
#include "SpeedTestUI/SpeedTestTraceCharts.h"

namespace vorbel {

// The five time labels: 0, a quarter ... the whole length, in whole seconds.
std::vector<std::string> axisLabels(double lengthSeconds);
// The charts in rows of two, in order.
std::vector<std::vector<SpeedTestTraceChart>> chartRows(const std::vector<SpeedTestTraceChart>& charts);

// Where a level's line and label go in a plot.
struct LevelLabelPlace {
  double y = 0;        // the line, from the plot's top
  bool below = false;  // the label hangs under the line, else it sits on it
  bool operator==(const LevelLabelPlace&) const = default;
};
// The chart's levels in order, in a plot `height` tall: each label above its line, except the top
// one when it is too near the top edge; a label that would draw over the one above it hangs
// below its line instead, so close levels (runs a fraction apart) stay readable.
std::vector<LevelLabelPlace> levelLabelPlaces(const SpeedTestTraceChart& chart, double height);

struct SpeedTestTraceView {
  SpeedTestTraceCharts charts;
  double width = 828;

  bool operator==(const SpeedTestTraceView&) const = default;
  View body(BodyContext& cx) const;
};

struct SpeedTestTraceChartView {
  SpeedTestTraceChart chart;
  double length = 1;
  std::vector<std::string> labels;

  bool operator==(const SpeedTestTraceChartView&) const = default;
  View body(BodyContext& cx) const;
};

struct SpeedTestEventsView {
  SpeedTestTraceCharts charts;

  bool operator==(const SpeedTestEventsView&) const = default;
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
