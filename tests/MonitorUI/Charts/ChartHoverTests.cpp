// Picking the sample under the pointer, placing the hover line, and the readout's time text.
#include "MonitorUI/Charts/ChartHoverAxis.h"
#include "MonitorUI/Charts/ChartHoverReadout.h"
#include "MonitorUI/Charts/ChartHover.h"
#include "MonitorUI/Charts/ChartHoverSpot.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace vorbel {
namespace {

TEST(ChartHoverAxis, PicksTheSampleUnderThePointer) {
  struct Case {
    ChartHoverAxis axis;
    double x, width;
    std::optional<int> index;
  };
  // Live samples are counted back from the right edge in steps of width / (n - 2), here 580 / 58 =
  // 10: at 575 the distance is half a step, which rounds to one, so 59 - 1 = 58. An even spread
  // rounds x / step, 37.5 / 25 = 1.5 to 2, while a cell holds everything from its left edge up to
  // the next. Positions outside are clamped. With no width, live and cells give nothing, but an
  // even spread gives its last sample.
  const Case cases[] = {
      // Live: step 10; a half step rounds away from zero; sample 0 is never picked.
      {ChartHoverAxis::live(60), 580, 580, 59},
      {ChartHoverAxis::live(60), 576, 580, 59},
      {ChartHoverAxis::live(60), 575, 580, 58},
      {ChartHoverAxis::live(60), 0, 580, 1},
      {ChartHoverAxis::live(60), -100, 580, 1},
      {ChartHoverAxis::live(60), 900, 580, 59},
      {ChartHoverAxis::live(60), 300, 0, std::nullopt},
      // Two live samples behave as an even spread.
      {ChartHoverAxis::live(2), 49.9, 100, 0},
      {ChartHoverAxis::live(2), 50, 100, 1},
      {ChartHoverAxis::even(1), -30, 100, 0},
      {ChartHoverAxis::even(1), 500, 100, 0},
      {ChartHoverAxis::even(0), 50, 100, std::nullopt},
      {ChartHoverAxis::even(5), 37.5, 100, 2},
      {ChartHoverAxis::even(5), 120, 100, 4},
      {ChartHoverAxis::even(5), 50, 0, 4},
      {ChartHoverAxis::cells(24), 9.9, 240, 0},
      {ChartHoverAxis::cells(24), 10, 240, 1},
      {ChartHoverAxis::cells(24), 240, 240, 23},
      {ChartHoverAxis::cells(24), -5, 240, 0},
      {ChartHoverAxis::cells(0), 5, 240, std::nullopt},
      {ChartHoverAxis::cells(3), 5, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.axis.index(c.x, c.width), c.index) << int(c.axis.kind) << " n=" << c.axis.count << " x=" << c.x;
  }
}

TEST(ChartHoverAxis, PlacesTheLineOnTheSample) {
  struct Case {
    ChartHoverAxis axis;
    int index;
    double x;
  };
  // Live sample 0 of 60 stands one step left of the plot, at -10. A lone sample stands at the
  // right edge, not the left, and a cell's line in the cell's middle: 580 / 24 / 2.
  const Case cases[] = {
      {ChartHoverAxis::live(60), 59, 580}, {ChartHoverAxis::live(60), 1, 0},  {ChartHoverAxis::live(60), 0, -10},
      {ChartHoverAxis::live(2), 0, 0},     {ChartHoverAxis::live(2), 1, 580}, {ChartHoverAxis::live(1), 0, 580},
      {ChartHoverAxis::even(5), 1, 145},   {ChartHoverAxis::even(1), 0, 580}, {ChartHoverAxis::cells(24), 0, 12.083333333333334},
      {ChartHoverAxis::cells(0), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(c.axis.x(c.index, 580), c.x) << int(c.axis.kind) << " n=" << c.axis.count << " i=" << c.index;
  }
  EXPECT_EQ(ChartHoverAxis::cells(24).x(0, 240), 5);
}

TEST(ChartHoverSpot, PointerWinsOverThePinAndTheBoxTakesTheRoomySide) {
  EXPECT_EQ(ChartHoverSpot::position(120, 0.5, 580), 120);
  EXPECT_EQ(ChartHoverSpot::position(std::nullopt, 0.5, 580), 290);
  EXPECT_EQ(ChartHoverSpot::position(std::nullopt, std::nullopt, 580), std::nullopt);

  const ChartHoverAxis axis = ChartHoverAxis::live(60);
  // Right of the middle: the box ends 8 points left of the line.
  EXPECT_EQ(ChartHoverSpot::at(axis, 576, 580), (ChartHoverSpot{59, 580, false, 8}));
  // The last field is the box's inset from the edge it is placed from: 100 + 8 = 108 from the left
  // here, but 580 - 580 + 8 = 8 from the right above and 580 - 290 + 8 = 298 from the right below.
  EXPECT_EQ(ChartHoverSpot::at(axis, 100, 580), (ChartHoverSpot{11, 100, true, 108}));
  // The pin at the middle picks the sample nearest the middle, which stands right of it here.
  EXPECT_EQ(ChartHoverSpot::at(axis, 290, 580), (ChartHoverSpot{30, 290, false, 298}));
  EXPECT_EQ(ChartHoverSpot::at(ChartHoverAxis::even(0), 10, 580), std::nullopt);
}

TEST(ChartHoverReadout, TimeTextFollowsTheMomentLocaleAndZone) {
  using Moment = ChartHoverReadout::Moment;
  // Tuesday 5 March 2024, 15:00:07 in New York.
  const WallTime at{std::chrono::milliseconds(1709668807000)};
  // English times put a narrow no-break space before AM and PM, so an expected text with a plain
  // space would not match.
  const std::string nnbsp = "\u202F";
  struct Case {
    Moment moment;
    std::string text;
  };
  const Case cases[] = {
      {Moment::second(at), "3:00:07" + nnbsp + "PM"},
      {Moment::minute(at), "3:00" + nnbsp + "PM"},
      {Moment::minuteOfDay(at), "Tue 3:00" + nnbsp + "PM"},
      {Moment::hour(at), "Tue, Mar 5, 3:00" + nnbsp + "PM to 4:00" + nnbsp + "PM"},
      {Moment::span(at, 300), "3:00" + nnbsp + "PM to 3:05" + nnbsp + "PM"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChartHoverReadout(c.moment, "x").timeText("gregorian", "en_US", "America/New_York"), c.text)
        << int(c.moment.kind);
  }
  // 15:00 in New York is 20:00 UTC and 21:00 in Berlin. Calendar, locale and zone are passed in,
  // so the result does not hang on the machine's settings.
  EXPECT_EQ(ChartHoverReadout(Moment::minute(at), "x").timeText("gregorian", "de_DE", "Europe/Berlin"), "21:00");
  EXPECT_EQ(ChartHoverReadout(Moment::minute(at), "12 %").values,
            (std::vector<ChartHoverReadout::Value>{{std::nullopt, "12 %"}}));
}

// A plot of 200 points with 40 of trailing room; sample 3 has no readout.
class ChartHoverView : public ::testing::Test {
 protected:
  void show(std::optional<double> pin) {
    EnvironmentValues env;
    env.colorScheme = ColorScheme::dark;
    env.set<ChartHoverPinKey>(pin);
    graph.setEnvironment(env);
    // Of the 240 points, 40 are trailing room, so the five samples stand at 0, 50, 100, 150 and
    // 200.
    graph.update(View(ChartHover{ChartHoverAxis::even(5), 40,
                                 [](int i) {
                                   // The empty optional is spelled out because the lambda's return
                                   // type is deduced and both returns must have the same type; a
                                   // bare std::nullopt would not compile.
                                   if (i == 3) return std::optional<ChartHoverReadout>();
                                   return std::optional(ChartHoverReadout(
                                       ChartHoverReadout::Moment::minute(WallTime{}), std::to_string(i)));
                                 }})
                     .frame(FixedFrame{240, 100}));
    graph.layout({240, 100});
  }
  void point(std::optional<double> x) {
    if (x) {
      graph.handlePointer({.kind = PointerEvent::Kind::move, .location = {*x, 80}});
    } else {
      graph.handlePointer({.kind = PointerEvent::Kind::exit});
    }
    // The event may change what the view shows; refreshing and laying out again brings that in
    // before line() draws.
    graph.refresh();
    graph.layout({240, 100});
  }
  // The columns the hover line covers at the plot's bottom (the readout box sits at the top).
  std::vector<int> line() {
    // One pixel per point, so the columns returned can be compared with sample positions directly.
    QImage image(240, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    graph.draw(painter);
    painter.end();
    std::vector<int> xs;
    for (int x = 0; x < 240; ++x) {
      if (qAlpha(image.pixel(x, 95)) > 0) xs.push_back(x);
    }
    return xs;
  }

  ViewGraph graph;
};

TEST_F(ChartHoverView, FollowsThePointerOverThePlotOnly) {
  show(std::nullopt);
  EXPECT_TRUE(line().empty());
  point(52);
  EXPECT_EQ(line(), (std::vector<int>{50}));  // on sample 1 at x = 50, not under the pointer
  point(152);
  EXPECT_TRUE(line().empty());  // sample 3 has no readout
  // Back onto a sample first, so that the next empty result comes from leaving the plot and not
  // from sample 3.
  point(52);
  point(220);
  EXPECT_TRUE(line().empty());  // the trailing room is not plot
  point(52);
  point(std::nullopt);
  EXPECT_TRUE(line().empty());
}

TEST_F(ChartHoverView, ThePinShowsWithoutAPointerAndThePointerWins) {
  // Half of the 200 points of plot is 100, where sample 2 stands.
  show(0.5);
  EXPECT_EQ(line(), (std::vector<int>{100}));
  point(52);
  EXPECT_EQ(line(), (std::vector<int>{50}));
  // The pin was set once by show and outlasts the pointer, so the line returns to it without
  // another show.
  point(std::nullopt);
  EXPECT_EQ(line(), (std::vector<int>{100}));
}

}  // namespace
}  // namespace vorbel
