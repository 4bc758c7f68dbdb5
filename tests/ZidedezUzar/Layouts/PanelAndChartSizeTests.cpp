/*
 * Checks two percent sizes, one for a floating panel and one for a detail chart, that snap a
 * number to a step of ten inside their own range. Tables of inputs and expected results drive the
 * tests, and a failing row prints its input. Stored JSON values reach both sizes by one lenient
 * path: read a number, round it to a whole one, then snap it, with the standard size for what
 * can't be read. The later tests fix how the chart size turns its percent into text sizes, gaps,
 * plot heights and padding.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Platform/Base/Json.h"
#include "ZidedezUzar/Layouts/DetailChartSize.h"
#include "ZidedezUzar/Layouts/FloatingPanelSize.h"
#include "ZidedezUzar/Layouts/SavedNumber.h"

namespace vorbel {
namespace {

using nlohmann::json;

// Halves go up to the next ten, so 105 gives 110 while 104 gives 100, and results stay within 80
// and 200. The two 64-bit extremes must clamp too, so rounding may not first add to a value that
// has no room left.
TEST(FloatingPanelSizeTest, SnapsAnyPercentIntoItsSteps) {
  const std::pair<std::int64_t, std::int64_t> cases[] = {
      {100, 100}, {105, 110}, {104, 100}, {84, 80},   {85, 90},
      {195, 200}, {0, 80},    {-50, 80},  {1000, 200},
      {std::numeric_limits<std::int64_t>::min(), 80},
      {std::numeric_limits<std::int64_t>::max(), 200},
  };
  for (const auto& [percent, expected] : cases) {
    EXPECT_EQ(FloatingPanelSize(percent).percent(), expected) << percent;
  }
  EXPECT_EQ(FloatingPanelSize(100), FloatingPanelSize::standard);
  EXPECT_EQ(FloatingPanelSize::largest.larger(), FloatingPanelSize::largest);
  EXPECT_EQ(FloatingPanelSize::smallest.smaller(), FloatingPanelSize::smallest);
  EXPECT_EQ(FloatingPanelSize(120).larger().percent(), 130);
  EXPECT_EQ(FloatingPanelSize::largest.label(), "200%");
  EXPECT_DOUBLE_EQ(FloatingPanelSize::smallest.scale(), 0.8);
}

// Both sizes read a stored value the same lenient way; only their ranges differ.
struct SavedCase {
  json saved;
  std::int64_t panelPercent;
  int chartPercent;
};

// Rounding happens twice: 84.5 first becomes 85 and then snaps to 90, where snapping it directly
// would give 80. A number out of range goes to the nearest end, so "-5" gives 80 and 40, while
// text that is no number, or JSON of another type, gives the standard 100.
TEST(SavedSizeTest, ReadsNumbersAndTextLeniently) {
  // Finite but far beyond 64 bits, so the reading must saturate before it converts to an integer.
  const double huge = 1e300;
  const SavedCase cases[] = {
      {137, 140, 140},
      {79, 80, 80},
      {250, 200, 200},
      {84.5, 90, 90},
      {87.5, 90, 90},
      {"130", 130, 130},
      {" 130\t", 130, 130},
      {"\t130 ", 130, 130},
      {"130\n", 100, 100},   // line breaks are not trimmed
      {"\n130", 100, 100},
      {"13O", 100, 100},
      {"130%", 100, 100},
      {"1e2", 100, 100},
      {"+120", 120, 120},
      {"-5", 80, 40},
      {"", 100, 100},
      {"nan", 100, 100},
      {"inf", 100, 100},
      {"1e400", 100, 100},   // overflows to infinity: not finite
      {"1e-400", 80, 40},    // underflows to zero
      {huge, 200, 200},
      {-huge, 80, 40},
      {json(std::numeric_limits<std::uint64_t>::max()), 200, 200},
      {true, 100, 100},
      {json::array({130}), 100, 100},
      {json::object(), 100, 100},
      {nullptr, 100, 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatingPanelSize::fromSaved(&c.saved).percent(), c.panelPercent) << c.saved.dump();
    EXPECT_EQ(DetailChartSize::fromSaved(&c.saved).percent(), c.chartPercent) << c.saved.dump();
  }
  // A null pointer stands for no stored value at all and ends at the same standard size as a JSON
  // null.
  EXPECT_EQ(FloatingPanelSize::fromSaved(nullptr), FloatingPanelSize::standard);
  EXPECT_EQ(DetailChartSize::fromSaved(nullptr), DetailChartSize::standard);
}

// Halves round away from zero, so -2.5 gives -3. The value 9.3e18 lies just above the largest
// signed 64-bit number, about 9.22e18, and is held there instead of being cast out of range.
TEST(SavedSizeTest, NonFiniteDoublesReadAsNothing) {
  EXPECT_EQ(nearestWholeNumber(std::numeric_limits<double>::infinity()), std::nullopt);
  EXPECT_EQ(nearestWholeNumber(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
  EXPECT_EQ(nearestWholeNumber(-2.5), -3);
  EXPECT_EQ(nearestWholeNumber(9.3e18), std::numeric_limits<std::int64_t>::max());
}

// The chart shares the panel's rounding and upper end but reaches down to 40, so 44 gives 40 and 7
// is raised to it. Stepping past either end returns the same size.
TEST(DetailChartSizeTest, SnapsAndSteps) {
  const std::pair<long long, int> cases[] = {
      {105, 110}, {104, 100}, {44, 40}, {45, 50}, {199, 200}, {7, 40}, {1000, 200},
  };
  for (const auto& [percent, expected] : cases) {
    EXPECT_EQ(DetailChartSize(percent).percent(), expected) << percent;
  }
  EXPECT_EQ(DetailChartSize::largest.larger(), DetailChartSize::largest);
  EXPECT_EQ(DetailChartSize::smallest.smaller(), DetailChartSize::smallest);
  EXPECT_EQ(DetailChartSize(120).label(), "120%");
  EXPECT_DOUBLE_EQ(DetailChartSize(120).plotScale(), 1.2);
}

// Growth stops at 1.25 times the given size: at 200 percent, text(14) is 17.5 and rounds to 18,
// and space(6) is 7.5 and rounds to 8. Going down, text stops at 11 points while spacing goes on
// shrinking, 6 x 0.4 = 2.4 giving 2.
TEST(DetailChartSizeTest, TypeAndSpacingScaleWithinBounds) {
  struct Case {
    int percent;
    double header, icon, timeLabel, gap;  // text(13), text(14), text(12), space(6)
  };
  for (const Case& c : {Case{40, 11, 11, 11, 2}, Case{90, 12, 13, 11, 5}, Case{100, 13, 14, 12, 6},
                        Case{110, 14, 15, 13, 7}, Case{200, 16, 18, 15, 8}}) {
    const DetailChartSize size(c.percent);
    EXPECT_EQ(size.text(13), c.header) << c.percent;
    EXPECT_EQ(size.text(14), c.icon) << c.percent;
    EXPECT_EQ(size.text(12), c.timeLabel) << c.percent;
    EXPECT_EQ(size.space(6), c.gap) << c.percent;
  }
  // Sizes below the 11-point floor keep their own size; halves round away from zero.
  EXPECT_EQ(DetailChartSize(40).text(9), 9);
  EXPECT_EQ(DetailChartSize(50).space(5), 3);
}

// Paddings and the tile gap move in a straight line between 50 and 100 percent. The well padding
// runs from 12 to 20, so at 70 percent it is 12 + 8 x 0.4 = 15.2, which gives 15.
TEST(DetailChartSizeTest, PlotsAndRoomShrinkBelowTheStandardSize) {
  struct Case {
    int percent;
    double number20, plot100, space100, tileGap, wellPadding, cardPadding;
  };
  for (const Case& c : {Case{40, 13, 40, 40, 6, 12, 10}, Case{50, 13, 50, 50, 6, 12, 10},
                        Case{70, 14, 70, 70, 8, 15, 12}, Case{90, 18, 90, 90, 11, 18, 15},
                        Case{100, 20, 100, 100, 12, 20, 16}, Case{150, 25, 150, 125, 12, 20, 16},
                        Case{200, 25, 200, 125, 12, 20, 16}}) {
    const DetailChartSize size(c.percent);
    EXPECT_EQ(size.number(20), c.number20) << c.percent;
    EXPECT_EQ(size.plotHeight(100), c.plot100) << c.percent;  // never clamped, unlike space
    EXPECT_EQ(size.space(100), c.space100) << c.percent;
    EXPECT_EQ(size.tileGap(), c.tileGap) << c.percent;
    EXPECT_EQ(size.wellPadding(), c.wellPadding) << c.percent;
    EXPECT_EQ(size.cardPadding(), c.cardPadding) << c.percent;
  }
  // A room of its own: the given ends at and beyond the two sizes, halves away from zero between.
  EXPECT_EQ(DetailChartSize(80).room(30, 10), 22);
  // At 80 percent the size is (80 - 50) / 50 = 0.6 of the way up, so the line above expects 10 +
  // 20 x 0.6 = 22. Here 40 lies below the lower end and gives the small value unchanged.
  EXPECT_EQ(DetailChartSize(40).room(30, 10), 10);
  EXPECT_EQ(DetailChartSize(120).room(30, 10), 30);
  EXPECT_EQ(DetailChartSize(90).room(9, 4), 8);  // 8.0
  EXPECT_EQ(DetailChartSize(70).room(9, 4), 6);  // 6.0
  EXPECT_EQ(DetailChartSize(60).room(1, 0), 0);  // 0.2
  EXPECT_EQ(DetailChartSize(80).room(2.5, 0), 2);  // 1.5 rounds up to 2
}

}  // namespace
}  // namespace vorbel
