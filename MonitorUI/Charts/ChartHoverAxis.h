#pragma once
// How a chart's samples are spread over its plot width, for picking the sample under the
// pointer and placing the hover line on it.
#include <optional>

namespace vorbel {

struct ChartHoverAxis {
  enum class Kind {
    live,   // a scrolling live chart at rest: sample 0 lies one step off the left edge
    even,   // samples spread evenly from x = 0 to x = width
    cells,  // the width split into equal cells, one sample per cell
  };
  Kind kind = Kind::even;
  int count = 0;  // the number of samples

  static ChartHoverAxis live(int n) { return {Kind::live, n}; }
  static ChartHoverAxis even(int n) { return {Kind::even, n}; }
  static ChartHoverAxis cells(int n) { return {Kind::cells, n}; }

  // The sample under x on a plot of this width; none when there is no sample to pick.
  std::optional<int> index(double x, double width) const;
  // Where a sample sits (a live chart's sample 0 lies off the plot, at a negative x).
  double x(int index, double width) const;

  bool operator==(const ChartHoverAxis&) const = default;
};

}  // namespace vorbel
