// The load area and mirrored network tiles: where samples land on the plot, their heights, the
// gaps at missing samples, the live dot, the guide labels over a full area and the hover readouts.
#include "MonitorUI/HistoryTiles/Tile02SmoothArea.h"
#include "MonitorUI/HistoryTiles/Tile03MirroredNetwork.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Rendering.h"

#include "../Charts/LabelOverFill.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorbel {
inline void PrintTo(const ChartHoverReadout& r, std::ostream* os) {
  *os << int(r.moment.kind);
  for (const auto& v : r.values) *os << " [" << v.label.value_or("") << ": " << v.text << "]";
}
namespace {

using Values = std::vector<std::optional<double>>;
namespace Area = Tile02SmoothAreaModel;

WallTime at(int second) { return WallTime(std::chrono::seconds(1'800'000'000 + second)); }

TEST(LoadAreaPlot, TheNewestSampleSitsOnTheRightEdgeAndTheOldestOneStepBeyondTheLeft) {
  struct Case {
    std::size_t count;
    double width;
    double oldestX, beforeNewestX, newestX;
  };
  for (const Case& c : {Case{300, 596, -2, 594, 596}, Case{61, 590, -10, 580, 590}, Case{2, 590, 0, 0, 590},
                        Case{1, 590, 590, 590, 590}}) {
    const Area::Frame f = Area::frame(Values(c.count, 0.5), c.width, 180);
    ASSERT_EQ(f.points.size(), c.count);
    EXPECT_DOUBLE_EQ(f.points.front()->x, c.oldestX) << c.count;
    EXPECT_DOUBLE_EQ(f.points[c.count >= 2 ? c.count - 2 : 0]->x, c.beforeNewestX) << c.count;
    EXPECT_DOUBLE_EQ(f.points.back()->x, c.newestX) << c.count;
    EXPECT_EQ(f.nowPoint, (Point{c.width, Area::y(0.5, 180)}));
  }
  EXPECT_EQ(Area::frame({}, 300, 180), Area::Frame{});
}

TEST(LoadAreaPlot, LoadsAreClampedIntoTheInsetsAndMissingSamplesLeaveGaps) {
  EXPECT_DOUBLE_EQ(Area::y(0, 180), 174);    // 6 above the bottom
  EXPECT_DOUBLE_EQ(Area::y(1, 180), 14);     // 14 below the top
  EXPECT_DOUBLE_EQ(Area::y(1.3, 180), 14);   // beyond full load still at the top
  EXPECT_DOUBLE_EQ(Area::y(-0.2, 180), 174);
  const Area::Frame f = Area::frame({0.2, std::nullopt, 0.4, std::nullopt}, 100, 180);
  EXPECT_FALSE(f.points[1]);
  EXPECT_FALSE(f.nowPoint) << "a missing newest sample has no dot";
  EXPECT_FALSE(f.now);
}

TEST(LoadAreaPlot, TheLiveDotRidesTheNewestValueWithTheTwoBefore) {
  const auto mark = Area::nowMark({0.1, std::nullopt, 0.3, 1.3}, 400, 180);
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->point, (Point{400, 14}));
  EXPECT_EQ(mark->previousY, Area::y(0.3, 180));
  EXPECT_FALSE(mark->beforeY);
  EXPECT_EQ(mark->haloRadius, 9);
  EXPECT_FALSE(Area::nowMark({0.1, std::nullopt}, 400, 180));
  EXPECT_FALSE(Area::nowMark({}, 400, 180));
}

TEST(LoadAreaReadout, TheNewestSampleReadsLiveAndMissingSamplesReadNothing) {
  const Tile02AreaWell well{std::nullopt, StatKind::cpuLoad, {{at(0), 0.25}, {at(60), std::nullopt}, {at(120), 0.5}}};
  using Moment = ChartHoverReadout::Moment;
  EXPECT_EQ(well.readout(0, HistoryRange::hour), ChartHoverReadout(Moment::minute(at(0)), "25%"));
  EXPECT_EQ(well.readout(2, HistoryRange::hour), ChartHoverReadout(Moment::second(at(120)), "50%"));
  EXPECT_FALSE(well.readout(1, HistoryRange::hour));
  EXPECT_FALSE(well.readout(3, HistoryRange::hour));
  EXPECT_FALSE(well.readout(-1, HistoryRange::hour));
}

// At full load the area covers both guides. Their labels must still stand out from the fill as
// plainly as a label drawn on top of it would (a label under the fill shows only what the fill
// lets through).
TEST(LoadAreaGuides, TheLabelsStayReadableOverAFullArea) {
  std::vector<TimedValue> samples;
  for (int i = 0; i < 61; ++i) samples.push_back({at(i), 1.0});
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  const double scale = 2;
  const QImage image = renderImage(View(Tile02AreaWell{std::nullopt, StatKind::cpuLoad, samples}).frame(FixedFrame{.width = 600}),
                                   {.scale = scale, .environment = env});
  ASSERT_FALSE(image.isNull());
  // The heat-coloured line runs along the plot's top at full load, 14 below it and 2.5 wide.
  const auto plot = test_support::PlotInPicture::ofFullChart(image, scale, 14 - 2.5 / 2);
  ASSERT_TRUE(plot);
  const double labelOpacity = Theme::colors(ColorScheme::dark).text3Low.opacity;
  using test_support::GuideLabel;
  for (const GuideLabel& label : {GuideLabel{"100%", 18, 30}, GuideLabel{"50%", 79, 91}})
    EXPECT_GT(plot->guideLabelLift(image, label, labelOpacity), 0.9) << label.text;
}

TEST(MirroredNetworkPlot, RatesDeflectOnOneFixedSquareRootScale) {
  struct Case {
    double rate, downY, upY;
  };
  for (const Case& c : {Case{10'000'000, 30.5, 79.5}, Case{400'000, 50.1, 59.9}, Case{40'000'000, 6, 104},
                        Case{80'000'000, 6, 104}, Case{0, 55, 55}, Case{-5, 55, 55}}) {
    const auto p = Tile03MirroredNetwork::points({c.rate}, {c.rate}, 590, 110);
    EXPECT_NEAR(p.down[0]->y, c.downY, 1e-9) << c.rate;
    EXPECT_NEAR(p.up[0]->y, c.upY, 1e-9) << c.rate;
  }
  // Each series over its own length; a missing rate is a gap.
  const auto p = Tile03MirroredNetwork::points(Values(61, 1000.0), {std::nullopt, 1000.0}, 590, 110);
  EXPECT_DOUBLE_EQ(p.down.front()->x, -10);
  EXPECT_DOUBLE_EQ(p.down[59]->x, 580);
  EXPECT_FALSE(p.up[0]);
  EXPECT_DOUBLE_EQ(p.up[1]->x, 590);
}

TEST(MirroredNetworkReadout, ShowsEachRateThatIsThereAtTheUploadsTime) {
  const std::vector<TimedValue> down{{at(0), 2'000'000}, {at(1), std::nullopt}, {at(2), 1000}};
  const std::vector<TimedValue> up{{at(0), 500}, {at(1), 250'000}, {at(3), 3000}};
  using Moment = ChartHoverReadout::Moment;
  EXPECT_EQ(Tile03MirroredNetwork::readout(0, down, up, HistoryRange::hour),
            ChartHoverReadout(Moment::minute(at(0)), {{"Network down", "2.0 MB/s"}, {"Network up", "0.5 KB/s"}}));
  EXPECT_EQ(Tile03MirroredNetwork::readout(1, down, up, HistoryRange::hour),
            ChartHoverReadout(Moment::minute(at(1)), {{"Network up", "250 KB/s"}}));
  // The newest common sample reads live; the upload's time wins.
  EXPECT_EQ(Tile03MirroredNetwork::readout(2, down, up, HistoryRange::hour),
            ChartHoverReadout(Moment::second(at(3)), {{"Network down", "1.0 KB/s"}, {"Network up", "3.0 KB/s"}}));
  EXPECT_FALSE(Tile03MirroredNetwork::readout(3, down, up, HistoryRange::hour));
}

}  // namespace
}  // namespace vorbel
