#pragma once
// The small trend line of the machine cards and the desktop widgets: a long series averaged
// down to a fixed number of points, drawn as straight segments over a filled area, both
// coloured by the heat of the value at each height.
#include "Platform/ViewKit/View.h"

#include <optional>
#include <vector>

namespace vorbel {

struct Sparkline {
  std::vector<std::optional<double>> points;  // after averaging, each expected in 0...1
  Color color;            // the flat line's colour
  double lineWidth = 1.5;
  bool isFlat = false;    // only a flat line along the bottom

  // Cards and widgets pass 60 points, the compact card 30.
  Sparkline(const std::vector<std::optional<double>>& values, int pointCount, Color color, double lineWidth,
            bool isFlat);

  // The values averaged into `pointCount` buckets (integer bucket bounds); a bucket without a
  // finite value is missing. A count of 0 or less, or not below the number of values, leaves
  // the values as they are.
  static std::vector<std::optional<double>> resampled(const std::vector<std::optional<double>>& values,
                                                      int pointCount);

  // Over a heat-coloured area, a line whose colour is the heat of each height (`color` unused);
  // or, flat, one line in `color`. Hidden from accessibility.
  View body() const;

  bool operator==(const Sparkline&) const = default;
};

}  // namespace vorbel
