#pragma once
// Where the hover of a chart stands: the sample picked at the hover position, the line on that
// sample, and the side of the line the readout box takes.
#include "MonitorUI/Charts/ChartHoverAxis.h"

#include <optional>

namespace vorbel {

struct ChartHoverSpot {
  int index = 0;
  double lineX = 0;         // on the sample, not under the pointer
  bool boxLeading = true;   // the box starts right of the line; else it ends left of it
  double boxPadding = 0;    // from the plot's leading (or trailing) edge to the box

  // The hover position on a plot of width w: the pointer when it is over the plot, else the
  // pin's fraction of the width, else none.
  static std::optional<double> position(std::optional<double> pointer, std::optional<double> pin, double w);
  // The spot for a position; none when the axis picks no sample there.
  static std::optional<ChartHoverSpot> at(const ChartHoverAxis& axis, double position, double w);

  bool operator==(const ChartHoverSpot&) const = default;
};

}  // namespace vorbel
