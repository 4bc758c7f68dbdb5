#pragma once
// A made-up reading that drifts toward a target: each step moves a share (`pull`) of the way
// there, plus jitter of up to `noise` either way, and stays within its range.
#include "MockSource/SeededRandom.h"

namespace vorbel {

struct RandomWalk {
  double value = 0;
  double pull = 0;
  double noise = 0;  // at least 0
  double lower = 0;
  double upper = 0;

  // Draws the jitter from `random`; returns the new value.
  double step(double target, SeededRandom& random) {
    const double jitter = random.inClosedRange(-noise, noise);
    double v = value + ((target - value) * pull + jitter);
    if (v <= lower) v = lower;
    if (v > upper) v = upper;
    value = v;
    return v;
  }

  bool operator==(const RandomWalk&) const = default;
};

}  // namespace vorbel
