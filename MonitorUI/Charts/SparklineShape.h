#pragma once
// The outline of a card or widget sparkline: straight segments through values in 0...1, or
// the area under them, or one flat line along the bottom.
#include "Platform/ViewKit/Path.h"

#include <optional>
#include <vector>

namespace vorbel {

struct SparklineShape {
  std::vector<std::optional<double>> points;  // expected in 0...1
  bool closed = false;  // the area under the line, down to the bottom edge
  bool flat = false;    // one horizontal line 1 point above the bottom, whatever the values

  // Value 0 lies 1 point above the bottom edge, value 1 two points below the top; values are
  // clamped into 0...1, and a missing or non-finite one ends the current run. Runs of fewer than
  // two points are dropped.
  Path path(const Rect& rect) const;

  bool operator==(const SparklineShape&) const = default;
};

}  // namespace vorbel
