// Animated values on a fake clock, and the transaction that view changes carry.
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/Animation/AnimatedValue.h"
#include "Platform/ViewKit/Animation/Transaction.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using std::chrono::milliseconds;

// Time passes only through `clock.advance`, so each reading is a fixed point on a linear ramp: 0
// to 100 over 1 s gives 25 after 250 ms.
TEST(AnimatedValue, MovesOverItsAnimationAndRetargetsFromTheValueShown) {
  FakeClock clock;
  AnimatedValue<double> v(clock, 0);
  v.set(100, Animation::linear(1));
  EXPECT_EQ(v.value(), 0);
  clock.advance(milliseconds(250));
  EXPECT_NEAR(v.value(), 25, 1e-9);
  EXPECT_TRUE(v.isAnimating());

  // A new target mid-flight starts where the value is, not where it was going.
  v.set(0, Animation::linear(0.5));
  // The retarget restarts the ramp from the 25 on show, so half of its 0.5 s leaves 12.5; starting
  // from the old target of 100 would leave 50.
  EXPECT_NEAR(v.value(), 25, 1e-9);
  clock.advance(milliseconds(250));
  EXPECT_NEAR(v.value(), 12.5, 1e-9);
  clock.advance(milliseconds(250));
  EXPECT_EQ(v.value(), 0);
  EXPECT_FALSE(v.isAnimating());
}

TEST(AnimatedValue, WithoutAnAnimationItJumps) {
  FakeClock clock;
  AnimatedValue<Rect> v(clock, Rect{{0, 0}, {10, 10}});
  // The clock never advances here, so the new rectangle has to be in place as soon as `set`
  // returns.
  v.set(Rect{{5, 5}, {20, 20}}, std::nullopt);
  EXPECT_EQ(v.value(), (Rect{{5, 5}, {20, 20}}));
  EXPECT_FALSE(v.isAnimating());
}

TEST(AnimatedValue, ColoursBlendAndStayInRangeWhenASpringOvershoots) {
  FakeClock clock;
  AnimatedValue<Color> c(clock, Color::black());
  c.set(Color::white(), Animation::spring(0.5, 0.2));
  clock.advance(milliseconds(250));  // the spring is past its target here
  Color shown = c.value();
  // With response 0.5 and damping 0.2 the spring stands near 1.53 at 0.25 s, so red blended from 0
  // to 1 would leave the range unless it were clamped.
  EXPECT_EQ(shown.red, 1);
  EXPECT_EQ(shown.opacity, 1);
}

TEST(Transaction, WithAnimationSetsTheCurrentTransactionForItsBodyOnly) {
  EXPECT_FALSE(currentTransaction().animation);
  withAnimation(Animation::spring(0.5, 0.85), [] {
    EXPECT_EQ(currentTransaction().animation, Animation::spring(0.5, 0.85));
    // An explicit nullopt overrides the enclosing animation instead of inheriting it, and the
    // outer one is back once the inner body returns.
    withAnimation(std::nullopt, [] { EXPECT_FALSE(currentTransaction().animation); });
    EXPECT_TRUE(currentTransaction().animation);
  });
  EXPECT_FALSE(currentTransaction().animation);
  // Called with a body alone, `withAnimation` uses the standard animation and passes on the body's
  // result, so 7 shows both.
  int result = withAnimation([] { return currentTransaction().animation == Animation::standard() ? 7 : 0; });
  EXPECT_EQ(result, 7);
}

TEST(Transaction, ReduceMotionAndDisabledAnimationsJump) {
  Transaction t{Animation::easeOut()};
  EXPECT_TRUE(t.effectiveAnimation(false));
  EXPECT_FALSE(t.effectiveAnimation(true));
  t.disablesAnimations = true;
  // Same argument as the first check, so the flag alone suppresses the animation.
  EXPECT_FALSE(t.effectiveAnimation(false));
}

}  // namespace
}  // namespace vorbel
