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
