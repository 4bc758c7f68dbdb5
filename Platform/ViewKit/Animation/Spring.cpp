/*
 * Evaluates a damped spring in closed form, so any moment can be read without stepping through
 * earlier ones. The constructor derives the frequency and searches once for the settling time;
 * value() and velocity() then use both.
 */
#include "Platform/ViewKit/Animation/Spring.h"

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {

constexpr double kRestTolerance = 0.001;
constexpr double kLongestSettling = 10;

}  // namespace

Spring::Spring(double response, double dampingFraction, double initialVelocity)
    : response_(response), damping_(std::max(dampingFraction, 0.0)), velocity0_(initialVelocity) {
  // The negated comparison also catches NaN. The early return leaves the settling time at 0, so
  // the spring is finished from the start.
  if (!(response_ > 0) || !std::isfinite(response_)) {
    response_ = 0;
    return;
  }
  // Must come before findSettling(), which divides by omega_ and evaluates the motion with it.
  omega_ = 2 * M_PI / response_;
  settling_ = findSettling();
}

// x(t) with x(0) = 1 and x'(0) = -initialVelocity (moving towards the target is positive).
double Spring::displacement(double t) const {
  double w = omega_, z = damping_, v = velocity0_;
  if (z < 1) {
    double wd = w * std::sqrt(1 - z * z);
    // Chosen so that the slope at 0, -z * w + wd * b, equals -v.
    double b = (z * w - v) / wd;
    return std::exp(-z * w * t) * (std::cos(wd * t) + b * std::sin(wd * t));
  }
  if (z == 1) return std::exp(-w * t) * (1 + (w - v) * t);
  double root = std::sqrt(z * z - 1);
  double r1 = -w * (z - root), r2 = -w * (z + root);
  // Solves c1 + c2 = 1 and c1 * r1 + c2 * r2 = -v, the two starting conditions.
  double c2 = (-v - r1) / (r2 - r1), c1 = 1 - c2;
  return c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
}

// Differentiates displacement() case by case with the same constants, so the two must change
// together.
double Spring::displacementRate(double t) const {
  double w = omega_, z = damping_, v = velocity0_;
  if (z < 1) {
    double wd = w * std::sqrt(1 - z * z);
    double b = (z * w - v) / wd;
    double e = std::exp(-z * w * t), c = std::cos(wd * t), s = std::sin(wd * t);
    return e * (-z * w * (c + b * s) + wd * (b * c - s));
  }
  if (z == 1) return std::exp(-w * t) * ((w - v) - w * (1 + (w - v) * t));
  double root = std::sqrt(z * z - 1);
  double r1 = -w * (z - root), r2 = -w * (z + root);
  double c2 = (-v - r1) / (r2 - r1), c1 = 1 - c2;
  return c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t);
}

double Spring::findSettling() const {
  // A damped spring's energy (speed squared plus omega squared times displacement squared)
  // never grows, so the first moment it falls within the tolerance is the moment of rest.
  auto resting = [this](double t) {
    // Dividing by omega_ puts speed in units of displacement, so one tolerance serves both.
    double x = displacement(t), r = displacementRate(t) / omega_;
    return x * x + r * r < kRestTolerance * kRestTolerance;
  };
  constexpr double step = 1.0 / 240;
  // The answer falls on a step of 1/240 s, at or just after the true moment of rest.
  for (double t = 0; t < kLongestSettling; t += step) {
    if (resting(t)) return t;
  }
  return kLongestSettling;
}

double Spring::value(double seconds) const {
  // Snaps to exactly 1 at the settling time, even where the cap cut the motion short.
  if (response_ == 0 || seconds >= settling_) return 1;
  if (seconds <= 0) return 0;
  return 1 - displacement(seconds);
}

double Spring::velocity(double seconds) const {
  if (response_ == 0 || seconds >= settling_ || seconds < 0) return 0;
  return -displacementRate(seconds);
}

}  // namespace vorbel
