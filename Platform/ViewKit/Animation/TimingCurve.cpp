#include "Platform/ViewKit/Animation/TimingCurve.h"

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {

// One coordinate of the Bezier from 0 to 1 with control values p1 and p2, at parameter t.
double bezier(double p1, double p2, double t) {
  double u = 1 - t;
  return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}
double bezierSlope(double p1, double p2, double t) {
  double u = 1 - t;
  return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

// The value of the curve through (x1, y1) and (x2, y2) at 0 < x < 1.
double solvedAt(double x1, double y1, double x2, double y2, double x) {
  // The parameter whose x is `x`: Newton's method from a good guess, bisection when it stalls.
  double t = x;
  for (int i = 0; i < 8; ++i) {
    double error = bezier(x1, x2, t) - x;
    if (std::fabs(error) < 1e-9) return bezier(y1, y2, t);
    double slope = bezierSlope(x1, x2, t);
    if (std::fabs(slope) < 1e-7) break;
    t -= error / slope;
    if (t < 0 || t > 1) break;
  }
  double lo = 0, hi = 1;
  t = x;
  for (int i = 0; i < 60 && hi - lo > 1e-12; ++i) {
    t = (lo + hi) / 2;
    (bezier(x1, x2, t) < x ? lo : hi) = t;
  }
  return bezier(y1, y2, (lo + hi) / 2);
}

}  // namespace

TimingCurve::TimingCurve(double x1, double y1, double x2, double y2)
    : x1_(std::clamp(x1, 0.0, 1.0)), y1_(y1), x2_(std::clamp(x2, 0.0, 1.0)), y2_(y2) {}

double TimingCurve::value(double progress) const {
  double x = std::isnan(progress) ? 1 : std::clamp(progress, 0.0, 1.0);
  if (x1_ == y1_ && x2_ == y2_) return x;  // the straight line
  if (x == 0 || x == 1) return x;
  // Animations begun together on one curve (a chart's bars after a sample, the parts of each
  // bar's move) ask for its value at the same progress one after another: the last answer is
  // kept for the next such question.
  struct Solved {
    TimingCurve curve = linear();
    double x = 0;
    double y = 0;
  };
  thread_local Solved last;
  if (last.x == x && last.curve == *this) return last.y;
  last = {*this, x, solvedAt(x1_, y1_, x2_, y2_, x)};
  return last.y;
}

}  // namespace vorbel
