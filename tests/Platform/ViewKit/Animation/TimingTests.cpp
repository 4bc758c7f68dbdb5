// Timing curves, springs and view animations: their values at given times.
#include "Platform/ViewKit/Animation/Animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorbel {
namespace {

struct CurveCase {
  const char* name;
  TimingCurve curve;
  double at[5];  // values at 0.1, 0.25, 0.5, 0.75, 0.9
};

TEST(TimingCurve, ValuesAlongEachCurve) {
  const double xs[5] = {0.1, 0.25, 0.5, 0.75, 0.9};
  const CurveCase cases[] = {
      {"linear", TimingCurve::linear(), {0.1, 0.25, 0.5, 0.75, 0.9}},
      {"easeIn", TimingCurve::easeIn(), {0.017027, 0.093465, 0.315357, 0.621862, 0.839428}},
      {"easeOut", TimingCurve::easeOut(), {0.160572, 0.378138, 0.684643, 0.906535, 0.982973}},
      {"easeInOut", TimingCurve::easeInOut(), {0.019722, 0.129162, 0.5, 0.870838, 0.980278}},
      {"standard", TimingCurve::standard(), {0.094796, 0.408511, 0.802403, 0.960459, 0.994316}},
      // Fast start, soft landing: the live bars' and rolling digits' curve.
      {"snappy", TimingCurve::cubicBezier(0.2, 0.9, 0.25, 1.0), {0.418237, 0.784004, 0.956738, 0.993951, 0.999284}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.curve.value(0), 0);
    EXPECT_EQ(c.curve.value(1), 1);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(c.curve.value(xs[i]), c.at[i], 1e-5) << "at " << xs[i];
  }
}

// Curves asked in turn, at one progress and at several: each answers for itself, whether
// another curve or another progress was asked last (easeIn and easeInOut differ only in their
// second control point, easeOut and easeInOut only in their first).
TEST(TimingCurve, CurvesAskedInTurnEachAnswerForThemselves) {
  struct Asked {
    const char* name;
    TimingCurve curve;
    double at;
    double value;
  };
  const Asked asked[] = {
      {"easeIn", TimingCurve::easeIn(), 0.5, 0.315357},
      {"easeIn again", TimingCurve::easeIn(), 0.5, 0.315357},
      {"easeInOut", TimingCurve::easeInOut(), 0.5, 0.5},
      {"easeOut", TimingCurve::easeOut(), 0.5, 0.684643},
      {"easeIn after the others", TimingCurve::easeIn(), 0.5, 0.315357},
      {"easeIn further on", TimingCurve::easeIn(), 0.75, 0.621862},
      {"easeIn back", TimingCurve::easeIn(), 0.25, 0.093465},
      {"linear", TimingCurve::linear(), 0.25, 0.25},
      {"easeIn after the line", TimingCurve::easeIn(), 0.25, 0.093465},
  };
  for (const Asked& a : asked) EXPECT_NEAR(a.curve.value(a.at), a.value, 1e-5) << a.name;
}

TEST(TimingCurve, ProgressOutsideTheRangeIsClampedAndNaNCountsAsTheEnd) {
  auto curve = TimingCurve::easeInOut();
  EXPECT_EQ(curve.value(-0.5), 0);
  EXPECT_EQ(curve.value(1.7), 1);
  EXPECT_EQ(curve.value(std::numeric_limits<double>::quiet_NaN()), 1);
}

TEST(TimingCurve, ControlPointsMayOvershootInValueButNotRunBackInTime) {
  // y beyond 1 overshoots; x beyond 0...1 is clamped so that the curve stays a function of time.
  auto back = TimingCurve::cubicBezier(0.3, 1.6, 0.7, 1.2);
  EXPECT_GT(back.value(0.6), 1.0);
  auto clamped = TimingCurve::cubicBezier(-1, 0, 2, 1);
  EXPECT_EQ(clamped, TimingCurve::cubicBezier(0, 0, 1, 1));
  double previous = -1;
  for (double x = 0; x <= 1; x += 0.05) {
    double v = clamped.value(x);
    EXPECT_GE(v, previous);
    previous = v;
  }
}

TEST(Spring, ValuesFollowTheDampedOscillator) {
  struct Case {
    double damping;
    double t;
    double value;
  };
  // Response 0.5 s: omega = 4 pi.
  const Case cases[] = {
      {1.0, 0.1, 0.357740}, {1.0, 0.25, 0.821026}, {1.0, 0.5, 0.986399},  // critically damped: no overshoot
      {0.5, 0.1, 0.479612}, {0.5, 0.25, 1.140700}, {0.5, 0.5, 0.989822},  // underdamped: passes its target
  };
  for (const auto& c : cases) {
    Spring s(0.5, c.damping);
    EXPECT_NEAR(s.value(c.t), c.value, 1e-5) << "damping " << c.damping << " at " << c.t;
  }
}

TEST(Spring, SettlesForGoodAndStaysThere) {
  for (double damping : {0.3, 0.85, 1.0, 1.6}) {
    Spring s(0.5, damping);
    double settle = s.settlingDuration();
    EXPECT_GT(settle, 0.2) << damping;
    EXPECT_LT(settle, 10) << damping;
    for (double t = settle; t < settle + 2; t += 0.01) EXPECT_NEAR(s.value(t), 1, 1e-3) << damping << " at " << t;
    EXPECT_EQ(s.value(settle + 0.01), 1);
  }
  // Less damping takes longer to come to rest.
  EXPECT_GT(Spring(0.5, 0.3).settlingDuration(), Spring(0.5, 0.85).settlingDuration());
}

TEST(Spring, UndampedAndInstantSprings) {
  EXPECT_EQ(Spring(0.5, 0).settlingDuration(), 10);  // never rests: capped
  for (double response : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    Spring s(response, 0.8);
    EXPECT_EQ(s.value(0.0), 1);
    EXPECT_EQ(s.settlingDuration(), 0);
  }
}

TEST(Animation, DelayDurationAndFraction) {
  auto a = Animation::linear(0.4).delay(0.1);
  EXPECT_DOUBLE_EQ(a.totalDuration(), 0.5);
  EXPECT_EQ(a.fraction(0.05), 0);
  EXPECT_NEAR(a.fraction(0.3), 0.5, 1e-12);
  EXPECT_EQ(a.fraction(0.5), 1);
  EXPECT_TRUE(a.isFinished(0.5));
  EXPECT_FALSE(a.isFinished(0.49));

  auto detail = Animation::spring(0.5, 0.85);
  EXPECT_NEAR(detail.totalDuration(), Spring(0.5, 0.85).settlingDuration(), 1e-12);
  EXPECT_NEAR(detail.fraction(0.25), Spring(0.5, 0.85).value(0.25), 1e-12);

  // Nonsense durations do not animate.
  EXPECT_EQ(Animation::easeIn(-2).fraction(0.001), 1);
  EXPECT_EQ(Animation::easeIn(std::numeric_limits<double>::infinity()).totalDuration(), 0);
}

}  // namespace
}  // namespace vorbel
