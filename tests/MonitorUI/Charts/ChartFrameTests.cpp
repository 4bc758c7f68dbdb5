// The chart frame's arithmetic: time labels, their spreading, grid positions and header symbols.
#include "MonitorUI/Charts/ChartGrid.h"
#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/ChartTimeLabels.h"
#include "MonitorUI/Charts/SpreadLayout.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using Labels = std::vector<std::string>;
using Style = ChartTimeLabelStyle;

TEST(ChartTimeLabels, RunFromTheWindowStartToNow) {
  struct Case {
    int minutes;
    Style style;
    Labels labels;
  };
  const Case cases[] = {
      {0, Style::halves(), {"Now"}},
      {-5, Style::everyMinute(), {"Now"}},
      {60, Style::halves(), {"1 h ago", "30 min", "Now"}},
      {5, Style::halves(), {"5 min ago", "Now"}},
      {5, Style::everyMinute(), {"5 min ago", "4", "3", "2", "1", "Now"}},
      {1, Style::everyMinute(), {"1 min ago", "Now"}},
      {60, Style::every(15), {"1 h ago", "45", "30", "15", "Now"}},
      {60, Style::every(25), {"1 h ago", "Now"}},
      {60, Style::every(60), {"1 h ago", "Now"}},
      {60, Style::every(0), {"1 h ago", "Now"}},
      {1440, Style::ends(), {"24 h ago", "Now"}},
      {120, Style::halves(), {"2 h ago", "1 h", "Now"}},
      {90, Style::ends(), {"90 min ago", "Now"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChartTimeLabelText::labels(c.minutes, c.style), c.labels) << c.minutes << " " << int(c.style.kind);
  }
  EXPECT_EQ(ChartTimeLabelText::oneHour(), "1 h");
}

TEST(SpreadLayout, MinimumWidthKeepsNeighbouringLabelsApart) {
  EXPECT_EQ(SpreadLayout::minimumWidth({}), 0);
  EXPECT_EQ(SpreadLayout::minimumWidth({33}), 33);
  EXPECT_EQ(SpreadLayout::minimumWidth({40, 0, 40}), 88);   // the ends take their full width
  EXPECT_EQ(SpreadLayout::minimumWidth({40, 20, 40}), 116);  // (40 + 10 + 8) / (1 / 2)
  EXPECT_EQ(SpreadLayout::minimumWidth({0, 30, 0}), 0);      // fewer than two labels with width
  EXPECT_EQ(SpreadLayout::minimumWidth({50, 0, 0, 0, 30}), 88);
}

TEST(ChartGrid, LinesStandUnderInteriorLabelsOnPixelCentres) {
  for (int n : {0, 1, 2}) EXPECT_TRUE(ChartGrid::timeFractions(n).empty()) << n;
  EXPECT_EQ(ChartGrid::timeFractions(3), (std::vector<double>{0.5}));
  EXPECT_EQ(ChartGrid::timeFractions(5), (std::vector<double>{0.25, 0.5, 0.75}));
  EXPECT_EQ(ChartGrid::pixelCentre(10.4), 10.5);
  EXPECT_EQ(ChartGrid::pixelCentre(10.5), 11.5);
  EXPECT_FALSE(ChartGrid::hasRoomForTwoLabels(30.9));
  EXPECT_TRUE(ChartGrid::hasRoomForTwoLabels(31));
}

TEST(ChartHeader, MachineSymbolFromTheModelLine) {
  for (const auto& [detail, symbol] : {std::pair{"Mac Studio · M4 Max", "macstudio"},
                                       {"Mac mini", "macmini"},
                                       {"Mac Pro (2023)", "macpro.gen3"},
                                       {"iMac", "desktopcomputer"},
                                       {"MacBook Pro · M5 Pro", "laptopcomputer"},
                                       {"mac mini", "laptopcomputer"},
                                       {"", "laptopcomputer"}}) {
    EXPECT_EQ(ChartHeader::machineSymbol(MachineInfo{.detail = detail}), symbol) << detail;
  }
}

}  // namespace
}  // namespace vorbel
