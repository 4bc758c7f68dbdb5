#pragma once
// The newest sample's mark where a chart stands still: a disc in the line's colour, ringed by a
// band of the chart well's colour that parts it from the line, optionally in a faint halo.
#include "Platform/ViewKit/View.h"

#include <optional>

namespace vorbel {

struct NowDot {
  static constexpr double radius = 4.5;
  static constexpr double largeRadius = 5.0;

  Color color;
  double dotRadius = radius;
  std::optional<double> haloRadius;

  View body(BodyContext& cx) const;
  bool operator==(const NowDot&) const = default;
};

}  // namespace vorbel
