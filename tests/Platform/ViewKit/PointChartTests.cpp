// The point chart's nice ticks, domains and the geometry that lines up stacked charts.
#include "Platform/ViewKit/Charts/PointChart.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

TEST(PointChart, TicksAreRoundStepsCoveringTheSpan) {
  const std::vector<std::pair<std::pair<double, double>, std::vector<double>>> cases = {
      {{0, 43}, {0, 20, 40, 60}},
      {{0, 1}, {0, 0.5, 1}},
      {{0, 1500}, {0, 500, 1000, 1500}},
      {{-3, 7}, {-5, 0, 5, 10}},
      {{5, 5}, {5, 5.5, 6}},  // a flat span still gets a range
  };
  for (const auto& [span, ticks] : cases) {
    const auto got = PointChart::niceTicks(span.first, span.second);
    ASSERT_EQ(got.size(), ticks.size()) << span.first << "..." << span.second;
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(got[i], ticks[i], 1e-9);
  }
  EXPECT_EQ(PointChart::niceTicks(NAN, 3), (std::vector<double>{0, 1}));
}

TEST(PointChart, TheYDomainHoldsZeroAndEveryMark) {
  EXPECT_EQ(PointChart::yDomain({{.x = 0, .y = 38}, {.x = 1, .y = 43}}), (PointChart::Domain{0, 60}));
  EXPECT_EQ(PointChart::yDomain({}), (PointChart::Domain{0, 1}));
  EXPECT_EQ(PointChart::yDomain({{.x = 0, .y = NAN}}), (PointChart::Domain{0, 1}));
}

TEST(PointChart, PlotsOfEveryChartStartAfterTheSameAxisWidth) {
  for (double width : {200.0, 640.0}) {
    const Rect plot = PointChart::plotRect({width, PointChart::height});
    EXPECT_EQ(plot.minX(), PointChart::axisWidth + PointChart::axisGap);
    EXPECT_EQ(plot.maxX(), width);
    EXPECT_EQ(plot.maxY(), PointChart::height - PointChart::xAxisHeight);
  }
  const Rect plot = PointChart::plotRect({254, 100});  // 200 wide from x = 54
  const PointChart::Domain time{0, 20};
  EXPECT_EQ(PointChart::xPosition(10, time, plot), 154);
  EXPECT_EQ(PointChart::xValue(154, time, plot), 10);
  EXPECT_EQ(PointChart::xValue(0, time, plot), 0);  // a drag past the axis clamps to the domain
  EXPECT_EQ(PointChart::xValue(900, time, plot), 20);
  EXPECT_EQ(PointChart::yPosition(0, {0, 60}, plot), plot.maxY());
  EXPECT_EQ(PointChart::yPosition(60, {0, 60}, plot), PointChart::topInset);
}

}  // namespace
}  // namespace vorbel
