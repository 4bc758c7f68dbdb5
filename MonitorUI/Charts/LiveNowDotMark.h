#pragma once
// The newest sample's dot at the end of a chart line, and the plain arithmetic of its motion:
// the heights along the line's last segment while the chart slides under the dot, and the
// keyframes of one ride.
#include "MonitorUI/Charts/LiveSlideMotion.h"
#include "Platform/ViewKit/Color.h"

#include <optional>
#include <vector>

namespace vorbel {

struct LiveNowDotMark {
  Point point;  // the dot's centre: the newest sample on the line
  Color color;
  double radius = 4.5;
  std::optional<double> haloRadius;
  std::optional<double> previousY;  // the sample before the newest: the last segment's start
  std::optional<double> beforeY;    // the one before that: shapes the segment's first control point
  double step = 0;  // the distance between samples, which the chart slides under the dot; 0: not known

  // Moved by `by` on both axes, the line's heights with it.
  LiveNowDotMark shifted(double by) const;

  // The heights of the line's last segment (the smooth line's cubic, x normalised to 0...1 over
  // one step) at `count` evenly spaced x from `from` to `to`; at least two values. Without a
  // previous sample every value is the dot's own height.
  std::vector<double> rideValues(int count, double from, double to) const;

  bool operator==(const LiveNowDotMark&) const = default;
};

// The discs of a dot, from the back: a faint halo, a ring of the chart well's colour, the fill.
struct NowDotDiscs {
  double halo;
  double ring;
  double fill;
};
NowDotDiscs nowDotDiscs(double radius, std::optional<double> haloRadius);

// One ride of the dot's height along a sliding line: keyframe values with their times as
// fractions of the whole duration (seconds), beginning at the moment it is planned.
struct LiveNowDotRide {
  std::vector<double> values;
  std::vector<double> keyTimes;
  double duration = 0;

  // How the dot spends the wait before the slide begins.
  enum class Lead {
    holdOnScreen,  // hold the height the dot shows now (a slide was already waiting)
    continueOld,   // finish the old line's ride; without an old line, hold where the new slide starts
  };

  // The keyframes for a sample whose slide follows `schedule`, planned at `now`. `old` and its
  // schedule are the line the dot rode before, `onScreenY` its height now. None when the dot
  // would not move by more than 0.001 points.
  static std::optional<LiveNowDotRide> plan(const LiveNowDotMark& mark, const LiveSlideMotion::Schedule& schedule,
                                            Lead lead, Instant now, double onScreenY,
                                            const std::optional<LiveNowDotMark>& old,
                                            const std::optional<LiveSlideMotion::Schedule>& oldSchedule);

  bool operator==(const LiveNowDotRide&) const = default;
};

}  // namespace vorbel
