/*
 * Decides when a new sample's slide starts, how far right it begins and when it lands, and lays
 * out the pane and picture it moves in. Schedules count distance in steps, which the view
 * multiplies by the geometry's step. The caller passes in the time and the last schedule.
 */
#include "MonitorUI/Charts/LiveSlideMotion.h"

#include <algorithm>

namespace vorbel {

namespace LiveSlideMotion {

double Schedule::offset(Instant at) const {
  if (lands <= shows) return 0;
  return start * std::clamp(seconds(lands - at) / seconds(lands - shows), 0.0, 1.0);
}

Handover handover(Instant heard, Instant now, const std::optional<Schedule>& current, bool graphMotionOn) {
  if (!graphMotionOn) {
    const auto slide = plainSlide(heard, now, 1);
    if (!slide) return Handover::rest();
    return Handover::move({now, now + fromSeconds(slide->second), slide->first});
  }
  const Instant lands = heard + landDelay;
  if (lands <= now) return Handover::rest();
  if (!current) {
    const Instant shows = std::max(heard + showDelay, now);
    // Starts as many steps away as seconds remain, keeping a late sample at one step a second: 0.6
    // s left starts 0.6 of a step away.
    return Handover::move({shows, lands, seconds(lands - shows)});
  }
  if (now < current->shows) return Handover::replaceWaiting(*current);
  // Waits for the running slide to land, so the two never overlap.
  const Instant shows = std::max(now, current->lands);
  return Handover::move({shows, std::max(shows + shortestSlide, lands), 1});
}

std::optional<std::pair<double, double>> plainSlide(Instant heard, Instant now, double tick) {
  double e = seconds(now - heard);
  if (tick <= 0 || e >= 1) return std::nullopt;
  e = std::max(e, 0.0);
  return std::pair{tick * (1 - e), 1 - e};
}

}  // namespace LiveSlideMotion

LiveSlideGeometry LiveSlideGeometry::make(Size bounds, int slots, double trailing, double overhang,
                                          std::optional<double> fixedStep, bool endsAtPlot) {
  const double available = bounds.width - trailing - overhang;
  const double step = fixedStep ? *fixedStep : stepAcross(available, slots);
  LiveSlideGeometry g;
  g.step = step;
  g.pane = {{0, 0}, {endsAtPlot ? std::max(available, 0.0) : bounds.width, bounds.height}};
  // Shifted right by a full step, the picture still reaches the pane's left edge; the origin set
  // below cancels the -step at rest.
  g.picture = {{-step, 0}, {bounds.width + step, bounds.height}};
  g.frame = stillFrame(bounds, trailing, overhang);
  g.frame.origin.x = step;
  return g;
}

LiveSlideFrame LiveSlideGeometry::stillFrame(Size bounds, double trailing, double overhang) {
  return {{0, overhang},
          {std::max(bounds.width - trailing - overhang, 0.0), std::max(bounds.height - 2 * overhang, 0.0)}};
}

}  // namespace vorbel
