#pragma once
// How a whole is divided: coloured segments side by side from the left of a rounded track,
// each as wide as its share, with an optional tick standing at one share position.
#include "MonitorUI/Charts/LiveLevelMark.h"
#include "Platform/ViewKit/View.h"

#include <optional>
#include <vector>

namespace vorbel {

struct LiveSegmentBar {
  struct Segment {
    double share = 0;  // of the width left for segments
    Color color;
    bool operator==(const Segment&) const = default;
  };
  struct Tick {
    double share = 0;  // of the whole width; 0 or less (or NaN) draws no tick
    Color color;
    Size size;
    bool operator==(const Tick&) const = default;
  };

  std::vector<Segment> segments;
  double gap = 0;
  Color track;
  double barHeight = 0;
  double radius = 0;
  std::optional<Tick> tick;
  bool moves = false;

  // The bar's height: the tick's when taller.
  double height() const;
  // "track", "segment 0", "segment 1"... (ids stay with positions), then "tick", for width W.
  std::vector<LiveLevelMark> marks(double width) const;

  // The full offered width at the bar's height; segments added later grow in at the snappy pace
  // while `moves`, reduce motion is off and graph motion is on.
  View body(BodyContext& cx) const;
  bool operator==(const LiveSegmentBar&) const = default;
};

}  // namespace vorbel
