#pragma once
// One rounded rectangle of a live level (a bar's fill, a core cell, a segment), identified
// across updates by its id, and how fast a change of it travels.
#include "Platform/ViewKit/Color.h"

#include <optional>
#include <string>

namespace vorbel {

struct LiveLevelMark {
  struct Border {
    Color color;
    double width = 0;
    bool operator==(const Border&) const = default;
  };
  // The mark shows only inside this rounded rectangle.
  struct Clip {
    Rect frame;
    double radius = 0;
    bool operator==(const Clip&) const = default;
  };

  std::string id;  // unique within one list of marks
  Rect frame;      // in the level's coordinates, y downwards
  double radius = 0;
  Color color;
  std::optional<Border> border;
  std::optional<Clip> clip;

  // The radius actually drawn: never more than half the width or height, never negative.
  double cornerRadius() const;

  bool operator==(const LiveLevelMark&) const = default;
};

enum class LiveLevelPace {
  snappy,   // 0.45 s, fast start and soft landing
  flowing,  // 1 s, linear
};

// The pace's duration and its timing curve as cubic Bézier control points.
struct LivePaceTiming {
  double duration;
  Point control1;
  Point control2;
  bool operator==(const LivePaceTiming&) const = default;
};
LivePaceTiming timing(LiveLevelPace pace);

}  // namespace vorbel
