/*
 * Works out the heights the dot passes through as the chart slides under it. plan() splits a ride
 * into the wait before the slide and the slide itself, takes the heights for both from
 * rideValues() or from the height on screen, and gives each a time as a fraction of the whole.
 */
#include "MonitorUI/Charts/LiveNowDotMark.h"

#include "MonitorUI/Charts/LiveScroll.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

namespace {

double cubic(double p0, double p1, double p2, double p3, double t) {
  const double u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

double clampUnit(double x) { return std::clamp(x, 0.0, 1.0); }

// Sixteen keyframes make fifteen intervals, so a slide of one second has one every 1/15 second,
// the spacing of LiveScroll::frameInterval.
constexpr int kSlideKeyframes = 16;

}  // namespace

LiveNowDotMark LiveNowDotMark::shifted(double by) const {
  LiveNowDotMark m = *this;
  m.point = {point.x + by, point.y + by};
  if (m.previousY) *m.previousY += by;
  if (m.beforeY) *m.beforeY += by;
  return m;
}

std::vector<double> LiveNowDotMark::rideValues(int count, double from, double to) const {
  if (!previousY) return std::vector<double>(static_cast<std::size_t>(std::max(count, 0)), point.y);
  const double y0 = *previousY, y1 = point.y, yb = beforeY.value_or(y0);
  // Without a sample before the previous one, the segment's start stands in for it, which halves
  // the first control point's distance from 1/3 to 1/6.
  const double xs[4] = {0, beforeY ? 1.0 / 3 : 1.0 / 6, 5.0 / 6, 1};
  const double ys[4] = {y0, y0 + (y1 - yb) / 6, y1 - (y1 - y0) / 6, y1};
  const double g = std::isfinite(from) ? clampUnit(from) : 1;
  const double b = std::isfinite(to) ? to : 1;
  // A range that runs backwards shrinks to nothing and holds the height at its start.
  const double span = std::min(std::max(b, g), 1.0) - g;
  const int k = count < 3 ? 1 : count - 1;
  std::vector<double> out;
  out.reserve(static_cast<std::size_t>(k) + 1);
  for (int i = 0; i <= k; ++i) {
    const double h = clampUnit(g + span * i / k);
    // The curve gives x and y by a parameter, not y by x, so the parameter is found by halving.
    // This works because x only grows along the curve.
    double lo = 0, hi = 1;
    for (int step = 0; step < 30; ++step) {
      const double mid = (lo + hi) / 2;
      (cubic(xs[0], xs[1], xs[2], xs[3], mid) < h ? lo : hi) = mid;
    }
    out.push_back(cubic(ys[0], ys[1], ys[2], ys[3], (lo + hi) / 2));
  }
  return out;
}

NowDotDiscs nowDotDiscs(double radius, std::optional<double> haloRadius) {
  // A radius of 4.5 gives a ring of 5.5 and a fill of 3.5. The lower bound keeps small radii from
  // turning negative.
  return {std::max(haloRadius.value_or(0), 0.0), std::max(radius + 1, 0.0), std::max(radius - 1, 0.0)};
}

std::optional<LiveNowDotRide> LiveNowDotRide::plan(const LiveNowDotMark& mark, const LiveSlideMotion::Schedule& s,
                                                   Lead lead, Instant now, double onScreenY,
                                                   const std::optional<LiveNowDotMark>& old,
                                                   const std::optional<LiveSlideMotion::Schedule>& oldSchedule) {
  const double wait = std::max(0.0, seconds(s.shows - now));
  const double slide = std::max(0.0, seconds(s.lands - s.shows));
  const double total = wait + slide;
  LiveNowDotRide ride;
  ride.duration = total;
  if (wait > 0) {
    // At least two keyframes, as the times below divide by c - 1. A wait of 0.5 seconds gives 8.
    const int c = std::max(2, static_cast<int>(std::floor(wait / LiveScroll::frameInterval)) + 1);
    if (lead == Lead::holdOnScreen) {
      ride.values.assign(static_cast<std::size_t>(c), onScreenY);
    } else if (lead == Lead::continueOld && old && oldSchedule) {
      // Starts where the old slide stands now: an offset of 0.25 leaves the part from 0.75 to 1.
      ride.values = old->rideValues(c, 1 - oldSchedule->offset(now), 1);
    } else {
      ride.values = mark.rideValues(c, 1 - s.start, 1 - s.start);
    }
    for (int i = 0; i < c; ++i) ride.keyTimes.push_back(i * wait / (c - 1) / total);
  }
  if (slide > 0) {
    // The last wait keyframe and the first slide keyframe share one time, so the height may jump
    // there if the two lines differ.
    const auto values = mark.rideValues(kSlideKeyframes, 1 - s.start, 1);
    ride.values.insert(ride.values.end(), values.begin(), values.end());
    for (int i = 0; i < kSlideKeyframes; ++i) {
      ride.keyTimes.push_back((wait + slide * i / (kSlideKeyframes - 1)) / total);
    }
  }
  // With neither wait nor slide there are no values, which also means no ride.
  const bool moves = std::any_of(ride.values.begin(), ride.values.end(),
                                 [&](double v) { return std::fabs(v - mark.point.y) > 0.001; });
  if (!moves) return std::nullopt;
  return ride;
}

}  // namespace vorbel
