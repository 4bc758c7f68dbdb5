/*
 * Checks the random building blocks of the mock data: the SeededRandom generator, and RandomWalk
 * and Burst, which draw from it. Many expectations are exact values, so they fix the formulas and
 * also how many outputs each operation consumes. That count matters because all later values from
 * a shared generator shift when one draw is added or removed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MockSource/Burst.h"
#include "MockSource/RandomWalk.h"
#include "MockSource/SeededRandom.h"

namespace vorbel {
namespace {

// Gives the output that follows the skipped ones, so outputAfter(7, 11) is the twelfth. Comparing
// it with next() shows how many outputs earlier calls used up.
std::uint64_t outputAfter(std::uint64_t seed, int skipped) {
  SeededRandom random{seed};
  for (int i = 0; i < skipped; ++i) random.next();
  return random.next();
}

TEST(SeededRandom, GivesTheSplitMix64Sequence) {
  SeededRandom random{1234567};
  const std::vector<std::uint64_t> expected{6457827717110365317u, 3203168211198807973u,
                                            9817491932198370423u, 4593380528125082431u,
                                            16408922859458223821u};
  for (std::uint64_t value : expected) EXPECT_EQ(random.next(), value);
  EXPECT_EQ(SeededRandom{0}.next(), 0xE220A8397B1DCDAFu);  // a seed of 0 is a seed like any
}

TEST(SeededRandom, BoundedDrawsRejectBiasedOutputsAndConsumeThem) {
  // Below 2^63 + 1 nearly half of all outputs are rejected.
  SeededRandom random{7};
  const std::vector<std::uint64_t> expected{3595544800446187243u, 8308050873407804673u,
                                            2300599727732774152u, 1238314238945538992u,
                                            3810556812210252212u, 955171922480135541u};
  for (std::uint64_t value : expected) EXPECT_EQ(random.below((std::uint64_t{1} << 63) + 1), value);
  EXPECT_EQ(random.next(), outputAfter(7, 11));  // six draws took eleven outputs

  SeededRandom small{7};
  for (std::uint64_t value : {3u, 0u, 9u, 5u, 4u, 2u, 4u, 3u}) EXPECT_EQ(small.below(10), value);
  // A bound of 1 leaves 0 as the sole possible result.
  EXPECT_EQ(SeededRandom{7}.below(1), 0u);
}

TEST(SeededRandom, RangeAndUnitDrawsFollowTheirFormulas) {
  SeededRandom random{7};
  // Compared exactly, not within a tolerance: even a reordering of the arithmetic that changes the
  // rounding would fail here.
  EXPECT_EQ(random.inClosedRange(-0.05, 0.05), -0.011017025160872843);
  EXPECT_EQ(random.inClosedRange(-0.05, 0.05), -0.04832117054718439);
  EXPECT_EQ(random.inClosedRange(-0.05, 0.05), 0.04007606806068835);
  EXPECT_EQ(random.unit(), 0.8412401215039663);
  EXPECT_EQ(random.unit(), 0.6010009834872634);
  EXPECT_EQ(random.inWholeRange(15, 60), 26);
  EXPECT_EQ(random.inWholeRange(15, 60), 36);
  EXPECT_EQ(random.inWholeRange(15, 60), 30);

  // Five values over 2000 draws make missing either end practically impossible, and the fixed seed
  // gives the same result on every run. The unit draw excludes 1, while both range draws may reach
  // their upper end.
  SeededRandom many{99};
  bool sawLowest = false;
  bool sawHighest = false;
  for (int i = 0; i < 2000; ++i) {
    const std::int64_t whole = many.inWholeRange(-2, 2);
    ASSERT_GE(whole, -2);
    ASSERT_LE(whole, 2);
    sawLowest |= whole == -2;
    sawHighest |= whole == 2;
    const double unit = many.unit();
    ASSERT_GE(unit, 0.0);
    ASSERT_LT(unit, 1.0);
    const double closed = many.inClosedRange(0.88, 1.12);
    ASSERT_GE(closed, 0.88);
    ASSERT_LE(closed, 1.12);
  }
  EXPECT_TRUE(sawLowest && sawHighest);
}

TEST(RandomWalk, MovesAShareOfTheWayWithJitterAndStaysInRange) {
  SeededRandom random{7};
  RandomWalk walk{0.5, 0.1, 0, 0, 1};
  EXPECT_DOUBLE_EQ(walk.step(1, random), 0.55);  // no noise: the pull alone
  EXPECT_DOUBLE_EQ(walk.value, 0.55);

  // With a pull of 1 each step lands on the target plus up to 0.5 of noise either way. The targets
  // lie on the limits, so about half the steps would leave the range without clamping.
  RandomWalk low{0.02, 1, 0.5, 0.01, 1};
  RandomWalk high{0.99, 1, 0.5, 0.01, 1};
  for (int i = 0; i < 200; ++i) {
    const double a = low.step(0.01, random);
    const double b = high.step(1, random);
    ASSERT_GE(a, 0.01);
    ASSERT_LE(b, 1.0);
  }
  SeededRandom same{7};
  RandomWalk noisy{0.5, 0.1, 0.05, 0, 1};
  const double jitter = SeededRandom{7}.inClosedRange(-0.05, 0.05);
  // The step uses the first draw of seed 7, about -0.0110, so 0.5 + (0.05 - 0.0110) is about
  // 0.5390. The brackets keep the order of additions, on which exact equality depends.
  EXPECT_EQ(noisy.step(1, same), 0.5 + ((1 - 0.5) * 0.1 + jitter));
}

TEST(Burst, ReportsItsLevelForItsLengthThenRestsOneTickWithoutDrawing) {
  SeededRandom random{3};
  Burst burst{1.0, 3, 3, 0.5, 0.5, 0, 0};  // always starts, always 3 ticks at 0.5
  EXPECT_EQ(burst.tick(random), 0.5);
  // A copy holds the generator's state just after the starting draws, so any later draw shows up
  // as a difference.
  const SeededRandom afterStart = random;
  EXPECT_EQ(burst.tick(random), 0.5);
  EXPECT_EQ(burst.tick(random), 0.5);
  EXPECT_EQ(burst.tick(random), std::nullopt);  // the quiet tick
  EXPECT_EQ(random, afterStart);                // nothing drawn while running or resting
  EXPECT_EQ(burst.tick(random), 0.5);           // and then it can start again
  EXPECT_NE(random, afterStart);

  Burst never{0.0, 3, 3, 0.5, 0.5, 0, 0};
  SeededRandom other{3};
  EXPECT_EQ(never.tick(other), std::nullopt);
  // SplitMix64 adds this constant to its state once per output, so a difference of one constant
  // means one output was used, even when the chance is 0.
  EXPECT_EQ(other.state, SeededRandom{3}.state + 0x9E3779B97F4A7C15u);  // one unit draw
}

}  // namespace
}  // namespace vorbel
