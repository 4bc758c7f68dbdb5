#pragma once
// The chart pieces the cards draw, behind one door: sparklines of the load histories and the
// memory bar. TODO: once the chart library is in, draw its Sparkline and LiveBar here; until
// then the sparkline is an empty slot of its size and the bar is drawn still.
#include "Platform/ViewKit/View.h"

#include <optional>
#include <vector>

namespace vorbel {

struct SparklineSlot {
  std::vector<std::optional<double>> values;  // 0...1, oldest first
  int pointCount = 60;
  Color color;
  double lineWidth = 1.5;
  bool isFlat = false;
  double minWidth = 24;
  double maxWidth = 32;
  double height = 20;
  bool operator==(const SparklineSlot&) const = default;
  View body() const;
};

// A horizontal bar: a track in a rounded rectangle with the filled share from its leading edge
// (a NaN, negative or zero share draws no fill). Hidden from assistive technologies.
struct ShareBar {
  double fraction = 0;
  Color color;
  Color track;
  double radius = 3;
  double height = 6;
  bool moves = false;  // animates changes once the live bar is in
  bool operator==(const ShareBar&) const = default;
  View body() const;
};

}  // namespace vorbel
