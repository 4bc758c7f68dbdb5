/*
 * Checks how a load or temperature becomes one of three levels and also a heat number from 0 to 1,
 * and which levels a display filter lets through. Levels and heat rest on the same warm and hot
 * thresholds: heat is 0.55 at the warm one and 0.8 at the hot one, with straight ramps between. A
 * sweep over temperatures checks that the two views agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/Board/HeatFilter.h"
#include "ZidedezUzar/Board/HeatLevel.h"
#include "ZidedezUzar/Board/LoadThresholds.h"

namespace vorbel {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
// This is const because std::nan is not a constexpr function, unlike infinity() above.
const double nan = std::nan("");
constexpr HeatThresholds chip{194, 212};

TEST(HeatLevel, OrderAndRawValues) {
  EXPECT_LT(HeatLevel::calm, HeatLevel::warm);
  EXPECT_LT(HeatLevel::warm, HeatLevel::hot);
  EXPECT_EQ(rawValue(HeatLevel::hot), 2);
  EXPECT_EQ(heatLevelFromRawValue(1), HeatLevel::warm);
  EXPECT_EQ(heatLevelFromRawValue(3), std::nullopt);
  EXPECT_EQ(heatLevelFromRawValue(-1), std::nullopt);
  EXPECT_EQ(heatLevelCases, (std::array{HeatLevel::calm, HeatLevel::warm, HeatLevel::hot}));
}

TEST(HeatThresholds, LevelIsInclusiveAndTestsHotFirst) {
  struct Case {
    double value;
    HeatLevel expected;
  };
  // NaN compares false with both thresholds and so ends up calm, while infinity passes the hot
  // test.
  for (const Case& c : {Case{193.9, HeatLevel::calm}, Case{194, HeatLevel::warm},
                        Case{211.9, HeatLevel::warm}, Case{212, HeatLevel::hot},
                        Case{500, HeatLevel::hot}, Case{nan, HeatLevel::calm},
                        Case{-inf, HeatLevel::calm}, Case{inf, HeatLevel::hot}}) {
    EXPECT_EQ(chip.level(c.value), c.expected) << c.value;
  }
  // Thresholds the wrong way round: hot wins wherever it applies.
  EXPECT_EQ((HeatThresholds{10, 5}.level(7)), HeatLevel::hot);
}

TEST(LoadThresholds, GpuMemoryShareIsHotOnlyAboveNinetyPercent) {
  // Levels include their threshold, so the hot mark is the next double above 0.9. That leaves
  // exactly 0.9 warm.
  EXPECT_EQ(LoadThresholds::gpuMemoryShare.hotAt, std::nextafter(0.9, 1.0));
  EXPECT_EQ(LoadThresholds::gpuMemoryShare.level(0.9), HeatLevel::warm);
  EXPECT_EQ(LoadThresholds::gpuMemoryShare.level(std::nextafter(0.9, 1.0)), HeatLevel::hot);
  EXPECT_EQ(LoadThresholds::swapUsedGiB.level(0.05), HeatLevel::warm);
}

struct HeatCase {
  double input;
  double expected;
};

TEST(Heat, OfLoad) {
  // Halfway between 0.7 and 0.9, a load of 0.8 gives 0.55 + 0.25 / 2 = 0.675. Finite loads past 1
  // are held at 1, but infinity counts as no reading and gives 0.
  for (const HeatCase& c :
       {HeatCase{0, 0}, HeatCase{-0.5, 0}, HeatCase{0.35, 0.275}, HeatCase{0.7, 0.55},
        HeatCase{0.8, 0.675}, HeatCase{0.9, 0.8}, HeatCase{0.95, 0.9}, HeatCase{1, 1},
        HeatCase{7, 1}, HeatCase{nan, 0}, HeatCase{inf, 0}, HeatCase{-inf, 0}}) {
    EXPECT_DOUBLE_EQ(heatOfLoad(c.input), c.expected) << c.input;
  }
  // EXPECT_DOUBLE_EQ accepts results a few representable steps apart, so the top of the scale gets
  // a strict comparison as well.
  EXPECT_EQ(heatOfLoad(1), 1.0);  // exactly, not just nearly
}

TEST(Heat, OfTemperature) {
  // The ramp starts 100 degrees below warm, at 94, and ends 12 above hot, at 224. So 144 is
  // halfway to warm and gives 0.275, and 218 is halfway up the hot band and gives 0.9.
  for (const HeatCase& c :
       {HeatCase{0, 0}, HeatCase{94, 0}, HeatCase{144, 0.275}, HeatCase{194, 0.55},
        HeatCase{203, 0.675}, HeatCase{212, 0.8}, HeatCase{218, 0.9}, HeatCase{224, 1},
        HeatCase{300, 1}, HeatCase{nan, 0}}) {
    EXPECT_DOUBLE_EQ(heatOfTemperature(c.input, chip), c.expected) << c.input;
  }
}

// The arguments are the value, warm, hot, lo and hi. With lo equal to warm or hi equal to hot a
// ramp has no width, and plain interpolation would divide by zero.
TEST(Heat, DegenerateRampsAreFlat) {
  // lo at or above warm: everything below warm is cold.
  for (double value : {-100.0, 0.0, 9.99}) EXPECT_EQ(heat(value, 10, 20, 10, 30), 0) << value;
  for (double value : {-100.0, 0.0, 9.99}) EXPECT_EQ(heat(value, 10, 20, 15, 30), 0) << value;
  // hi at or below hot: everything at or above hot sits on the hot band's floor.
  for (double value : {20.0, 25.0, 1e9}) EXPECT_EQ(heat(value, 10, 20, 0, 20), 0.8) << value;
  for (double value : {20.0, 25.0, 1e9}) EXPECT_EQ(heat(value, 10, 20, 0, 5), 0.8) << value;
}

TEST(Heat, AgreesWithTheLevels) {
  // Steps of 0.5 are exact in binary, so the sweep lands precisely on 194 and 212, where the level
  // changes.
  for (double t = 80; t <= 240; t += 0.5) {
    const double h = heatOfTemperature(t, chip);
    switch (chip.level(t)) {
      case HeatLevel::calm: EXPECT_LT(h, HeatBand::calmCeiling) << t; break;
      case HeatLevel::warm:
        EXPECT_GE(h, HeatBand::calmCeiling) << t;
        EXPECT_LT(h, HeatBand::warmCeiling) << t;
        break;
      case HeatLevel::hot: EXPECT_GE(h, HeatBand::warmCeiling) << t; break;
    }
  }
}

TEST(HeatFilter, SavedTextsAndTexts) {
  EXPECT_EQ(heatFilterFromSaved(std::nullopt), HeatFilter::all);
  // Saved text must match exactly, including letter case; anything else falls back to showing all.
  for (const char* text : {"all", "", "HotOnly", "hot only"}) {
    EXPECT_EQ(heatFilterFromSaved(text), HeatFilter::all) << text;
  }
  EXPECT_EQ(heatFilterFromSaved("hotOnly"), HeatFilter::hotOnly);
  EXPECT_EQ(heatFilterFromSaved("warmAndHot"), HeatFilter::warmAndHot);
  EXPECT_EQ(label(HeatFilter::warmAndHot), "Warm and hot");
  EXPECT_EQ(quietLine(HeatFilter::warmAndHot), "All calm");
  EXPECT_EQ(quietLine(HeatFilter::hotOnly), "Nothing hot");
  EXPECT_EQ(allCases<HeatFilter>(),
            (std::array{HeatFilter::all, HeatFilter::warmAndHot, HeatFilter::hotOnly}));
}

TEST(HeatFilter, Shows) {
  using L = std::optional<HeatLevel>;
  struct Case {
    HeatFilter filter;
    L level;
    bool shown;
  };
  // A reading without a level passes only the filter that shows everything.
  for (const Case& c : {
           Case{HeatFilter::all, std::nullopt, true},
           Case{HeatFilter::all, HeatLevel::calm, true},
           Case{HeatFilter::warmAndHot, std::nullopt, false},
           Case{HeatFilter::warmAndHot, HeatLevel::calm, false},
           Case{HeatFilter::warmAndHot, HeatLevel::warm, true},
           Case{HeatFilter::warmAndHot, HeatLevel::hot, true},
           Case{HeatFilter::hotOnly, std::nullopt, false},
           Case{HeatFilter::hotOnly, HeatLevel::warm, false},
           Case{HeatFilter::hotOnly, HeatLevel::hot, true},
       }) {
    EXPECT_EQ(shows(c.filter, c.level), c.shown)
        << rawValue(c.filter) << " " << (c.level ? rawValue(*c.level) : -1);
  }
}

}  // namespace
}  // namespace vorbel
