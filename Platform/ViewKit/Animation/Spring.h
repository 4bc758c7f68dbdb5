#pragma once
// A spring of unit mass described as the platform describes it: `response` is the period of
// the undamped oscillation in seconds, `dampingFraction` 0 oscillates forever, below 1 it
// overshoots, 1 settles fastest without overshoot, above 1 creeps in. The value runs from 0
// to 1 and may pass 1 on the way.
namespace vorbel {

class Spring {
 public:
  explicit Spring(double response = 0.55, double dampingFraction = 0.825, double initialVelocity = 0);

  double response() const { return response_; }
  double dampingFraction() const { return damping_; }

  // The fraction of the change at `seconds` after the start (1 for a response of 0 or less).
  double value(double seconds) const;
  // The rate of change of value() (fractions per second).
  double velocity(double seconds) const;
  // When the spring has come to rest: it stays within a thousandth of its target from then on.
  // Capped at 10 s for an undamped spring.
  double settlingDuration() const { return settling_; }

  bool operator==(const Spring& o) const {
    return response_ == o.response_ && damping_ == o.damping_ && velocity0_ == o.velocity0_;
  }

 private:
  // Displacement from the target (1 at the start) and its derivative.
  double displacement(double t) const;
  double displacementRate(double t) const;
  double findSettling() const;

  double response_;
  double damping_;
  double velocity0_;
  double omega_ = 0;  // natural angular frequency
  double settling_ = 0;
};

}  // namespace vorbel
