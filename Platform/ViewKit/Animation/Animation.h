#pragma once
// How a change of view values moves: a timing curve over a duration, or a spring; either may
// wait a delay first. Plain values, compared by value.
#include "Platform/ViewKit/Animation/Spring.h"
#include "Platform/ViewKit/Animation/TimingCurve.h"

#include <variant>

namespace vorbel {

class Animation {
 public:
  static constexpr double kDefaultDuration = 0.35;

  static Animation linear(double duration = kDefaultDuration) { return curve(TimingCurve::linear(), duration); }
  static Animation easeIn(double duration = kDefaultDuration) { return curve(TimingCurve::easeIn(), duration); }
  static Animation easeOut(double duration = kDefaultDuration) { return curve(TimingCurve::easeOut(), duration); }
  static Animation easeInOut(double duration = kDefaultDuration) { return curve(TimingCurve::easeInOut(), duration); }
  static Animation timingCurve(double x1, double y1, double x2, double y2, double duration = kDefaultDuration) {
    return curve(TimingCurve::cubicBezier(x1, y1, x2, y2), duration);
  }
  static Animation curve(TimingCurve curve, double duration);
  // The blend duration of the platform's springs only smooths a hand-over between springs;
  // a new animation here always starts from the value on screen, so it is not kept.
  static Animation spring(double response = 0.55, double dampingFraction = 0.825, double blendDuration = 0);
  // What an animated change uses when it names no animation.
  static Animation standard() { return easeInOut(); }

  // The same animation starting `seconds` later.
  Animation delay(double seconds) const;

  // The fraction of the change shown `elapsed` seconds after the change (delay included):
  // 0 before the delay ends, 1 once finished; a spring may pass 1 on the way.
  double fraction(double elapsed) const;
  // Delay plus the time the curve or the spring takes.
  double totalDuration() const;
  bool isFinished(double elapsed) const { return elapsed >= totalDuration(); }

  // What the animation is made of: a curve with its duration, or a spring; and its delay.
  const TimingCurve* timingCurve() const { return std::get_if<Curve>(&motion_) ? &std::get<Curve>(motion_).curve : nullptr; }
  const Spring* springMotion() const { return std::get_if<Spring>(&motion_); }
  double delaySeconds() const { return delay_; }

  bool operator==(const Animation&) const = default;

 private:
  struct Curve {
    TimingCurve curve;
    double duration;
    bool operator==(const Curve&) const = default;
  };
  explicit Animation(std::variant<Curve, Spring> motion) : motion_(std::move(motion)) {}
  std::variant<Curve, Spring> motion_;
  double delay_ = 0;
};

}  // namespace vorbel
