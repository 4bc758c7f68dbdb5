/*
 * Maps elapsed time to a fraction of the change: the delay is taken off first, then the curve or
 * spring held in the variant answers for the rest.
 */
#include "Platform/ViewKit/Animation/Animation.h"

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {
// NaN and infinity become 0 as well as negatives, so an infinite duration finishes at once.
double nonNegative(double v) { return std::isfinite(v) && v > 0 ? v : 0; }
}  // namespace

Animation Animation::curve(TimingCurve curve, double duration) { return Animation(Curve{curve, nonNegative(duration)}); }

Animation Animation::spring(double response, double dampingFraction, double) {
  return Animation(Spring(response, dampingFraction));
}

Animation Animation::delay(double seconds) const {
  Animation a = *this;
  // Replaces the delay instead of adding to it: delay(1).delay(2) waits 2 seconds.
  a.delay_ = nonNegative(seconds);
  return a;
}

double Animation::totalDuration() const {
  if (auto* c = std::get_if<Curve>(&motion_)) return delay_ + c->duration;
  return delay_ + std::get<Spring>(motion_).settlingDuration();
}

double Animation::fraction(double elapsed) const {
  double t = elapsed - delay_;
  if (std::isnan(t)) return 1;
  if (t <= 0) return 0;
  if (auto* c = std::get_if<Curve>(&motion_)) return c->duration <= 0 ? 1 : c->curve.value(t / c->duration);
  return std::get<Spring>(motion_).value(t);
}

}  // namespace vorbel
