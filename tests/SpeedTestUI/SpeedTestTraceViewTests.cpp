#include "SpeedTestUI/SpeedTestTraceView.h"

#include <gtest/gtest.h>

#include "MonitorUI/Charts/ChartGrid.h"
#include "SpeedTestEngine/SpeedTestFakes.h"

namespace vorbel {
namespace {

constexpr double kPlotHeight = 96;

SpeedTestTraceChart decodeChart(const std::vector<double>& speeds) {
  SpeedTestResult result;
  std::uint64_t at = 0;
  for (double speed : speeds) {
    result.runs.push_back(testing::timedRun(at, at + 1000, speed));
    at += 1000;
  }
  return SpeedTestTraceCharts(result, TemperatureUnit::celsius).charts[0];
}

// Levels are the slowest run, then the fastest. Far apart, both labels sit on their lines; so
// close that they would draw over each other, the slowest one's hangs below its line.
TEST(SpeedTestTraceLevelLabels, CloseLevelsKeepBothLabelsReadable) {
  struct Case {
    std::vector<double> speeds;
    std::vector<bool> below;
  };
  const Case cases[] = {
      {{40, 50, 45}, {false, false}},
      {{58.7, 59.2, 58.9}, {false, false}},  // lines 15 points apart: room for both
      {{58.7, 59.1, 58.9}, {true, false}},   // 12 points apart
      {{58.7, 58.9, 58.8}, {true, false}},
      {{58.7, 58.71}, {true, false}},
      {{45, 45, 45}, {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.speeds[0] << " to " << c.speeds[1]);
    const SpeedTestTraceChart chart = decodeChart(c.speeds);
    const std::vector<LevelLabelPlace> places = levelLabelPlaces(chart, kPlotHeight);
    std::vector<bool> below;
    for (const LevelLabelPlace& place : places) below.push_back(place.below);
    EXPECT_EQ(below, c.below);
    if (places.size() < 2) continue;
    EXPECT_GT(places[0].y, places[1].y) << "the slower run's line is lower";
    const auto slow = ChartGrid::valueLabelRows(places[0].y, places[0].below);
    const auto fast = ChartGrid::valueLabelRows(places[1].y, places[1].below);
    EXPECT_TRUE(slow.first >= fast.second || fast.first >= slow.second) << "labels overlap";
  }
  EXPECT_TRUE(levelLabelPlaces(decodeChart({}), kPlotHeight).empty()) << "no runs: no levels";
}

}  // namespace
}  // namespace vorbel
