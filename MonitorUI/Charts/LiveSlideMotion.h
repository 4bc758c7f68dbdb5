#pragma once
// The timing of a live chart's one-step slide per sample, computed from the instant the sample
// was heard and the current instant. The live slide and the now dot apply the same rule to the
// same instants, so the dot rides the sliding line.
#include "MonitorUI/Charts/GraphMotion.h"
#include "Platform/Base/Clock.h"
#include "Platform/ViewKit/Geometry.h"

#include <optional>
#include <utility>

namespace vorbel {

namespace LiveSlideMotion {

// A slide of the new picture from `start` steps right of its resting place to 0, linearly,
// between `shows` and `lands`.
struct Schedule {
  Instant shows;
  Instant lands;
  double start = 1;

  // The steps still to travel at `at`: 0 for a slide without length.
  double offset(Instant at) const;

  bool operator==(const Schedule&) const = default;
};

struct Handover {
  enum class Kind {
    replaceWaiting,  // a slide is still waiting to begin: keep it, replace only its picture
    move,            // start a new slide with the schedule
    rest,            // no motion: the new picture in place
  };
  Kind kind = Kind::rest;
  Schedule schedule;  // for replaceWaiting and move

  static Handover rest() { return {}; }
  static Handover move(Schedule s) { return {Kind::move, s}; }
  static Handover replaceWaiting(Schedule s) { return {Kind::replaceWaiting, s}; }
  bool operator==(const Handover&) const = default;
};

inline constexpr Duration showDelay = std::chrono::milliseconds(150);  // a slide begins after the sample
inline constexpr Duration landDelay = std::chrono::milliseconds(1150);  // and lands a step later
inline constexpr Duration shortestSlide = std::chrono::nanoseconds(66'666'667);  // one frame at 15 a second

// The rule for a sample heard at `lastHeardAt`, handled at `now`, with `current` in force.
Handover handover(Instant lastHeardAt, Instant now, const std::optional<Schedule>& current,
                  bool graphMotionOn = GraphMotion::isOn());

// Without graph motion: a sample handled e seconds after it was heard slides the rest of the
// step, (tick x (1 - e), 1 - e); nothing when a step is over or the tick is not positive.
std::optional<std::pair<double, double>> plainSlide(Instant lastHeardAt, Instant now, double tick);

}  // namespace LiveSlideMotion

// Where a live chart's content draws its plot: the top-left corner and the plot's size.
struct LiveSlideFrame {
  Point origin;
  Size plot;
  bool operator==(const LiveSlideFrame&) const = default;
};

// The moving form's geometry for its bounds: two pictures one step wider than the view,
// reaching one step past its left edge, inside a pane that clips them.
struct LiveSlideGeometry {
  double step = 0;
  Rect pane;
  Rect picture;
  LiveSlideFrame frame;

  static LiveSlideGeometry make(Size bounds, int slots, double trailing, double overhang,
                                std::optional<double> fixedStep, bool endsAtPlot);
  // The distance between samples of a plot `width` wide spanning `slots` sample slots (the plot
  // plus one step); 0 when there are too few.
  static double stepAcross(double width, int slots) { return width > 0 && slots > 2 ? width / (slots - 2) : 0; }
  // The frame the still form hands its content: the plot from the view's left edge.
  static LiveSlideFrame stillFrame(Size bounds, double trailing, double overhang);

  bool operator==(const LiveSlideGeometry&) const = default;
};

}  // namespace vorbel
