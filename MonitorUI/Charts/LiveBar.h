#pragma once
// A level of two marks: a track and a fill from its left edge.
#include "MonitorUI/Charts/LiveLevelMark.h"
#include "Platform/ViewKit/View.h"

#include <vector>

namespace vorbel {

struct LiveBar {
  double fill = 0;  // the filled fraction; NaN, negative and infinite fills are empty
  Color color;      // of the fill
  Color track;      // of the empty track
  double radius = 0;
  bool moves = false;
  LiveLevelPace pace = LiveLevelPace::snappy;

  // "track" over the whole size, then "fill" over min(fill, 1) of its width.
  std::vector<LiveLevelMark> marks(Size size) const;

  View body() const;
  bool operator==(const LiveBar&) const = default;
};

// A share as a drawn fraction: min(x, 1) when finite and above 0, else 0.
double clampedShare(double x);

}  // namespace vorbel
