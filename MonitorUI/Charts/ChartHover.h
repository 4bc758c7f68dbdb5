#pragma once
// The transparent overlay a chart lays over its plot: while the pointer is over the plot (or a
// pin from the environment fixes a position) it draws a thin line on the sample there and a
// small readout of its time and values beside the line. Hidden from accessibility.
#include "MonitorUI/Charts/ChartHoverAxis.h"
#include "MonitorUI/Charts/ChartHoverReadout.h"
#include "Platform/ViewKit/View.h"

#include <functional>
#include <optional>

namespace vorbel {

struct ChartHover {
  using ReadoutFor = std::function<std::optional<ChartHoverReadout>(int)>;

  ChartHoverAxis axis;
  double trailingRoom = 0;  // width at the overlay's right that is not plot
  ReadoutFor readout;       // none: that sample has no readout
  // Reads, while a readout may show, what the readouts take from outside the chart's own values
  // (the time of a newest point that moves while the chart stays): the hover is made again when
  // that changes. None: the readouts change only with the chart.
  std::function<void()> follow = {};

  View body(BodyContext& cx) const;

  // The readout box alone, its type at the chart size.
  static View readoutBox(const ChartHoverReadout& readout, const EnvironmentValues& environment);
};

}  // namespace vorbel
