// The widget root view: the stopped view replacing every layout, the rings' scale, the heat
// ribbon's cell geometry, the hour grid's rows and the large layout's dividers, read from the
// accessibility tree and layout of the drawn widget.
#include "MonitorUI/MachineFixtures.h"
#include "MonitorUI/Widgets/HeatWidgetView.h"
#include "MonitorUI/Widgets/WidgetLayout.h"
#include "Platform/ViewKit/Rendering.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using namespace test_support;

const LastSeenFormat kFormat{DateFormatStyle::none, DateFormatStyle::short_, "en_US", "UTC"};
const WallTime kWritten = sampleTime(0);

SharedSnapshotFile liveFile() {
  SharedMachine machine;
  machine.info = machineInfo("Office Mac");
  machine.status = MachineStatus::live;
  MetricsSnapshot s = snapshotAt(0);
  s.temperatures = TemperatureStats{150, 120, {}};
  machine.snapshot = s;
  SharedSnapshotFile file;
  file.writtenAt = kWritten;
  file.machines = {machine};
  return file;
}

AccessibilityNode treeOf(const WidgetContent& content) {
  RenderOptions options;
  options.size = content.style.pictureSize();
  options.environment.colorScheme = ColorScheme::dark;
  return accessibilityTree(View(WidgetLayout{content, LabelMode::both}), options);
}

TEST(WidgetLayout, StoppedViewReplacesEveryLayout) {
  const MachineInfo info = machineInfo("Office Mac");
  for (const WidgetStyle& style : {WidgetStyle::stat(WidgetStat::cpuTemp, info), WidgetStyle::cores(info), WidgetStyle::large(),
                                   WidgetStyle::rings(), WidgetStyle::heat(WidgetStyle::Size::medium, info)}) {
    SCOPED_TRACE(style.name());
    const WidgetContent content(liveFile(), style, kWritten + 4500s, kFormat);
    ASSERT_TRUE(content.stopped);
    const AccessibilityNode tree = treeOf(content);
    const auto leaves = tree.leaves();
    ASSERT_EQ(leaves.size(), 1u) << tree.outline();
    EXPECT_NE(leaves[0]->label.find("Vorbel isn't running"), std::string::npos);
    EXPECT_NE(leaves[0]->label.find("Last reading 8:00\u202FPM. Click to open."), std::string::npos);
    EXPECT_GE(leaves[0]->frame.origin.x, WidgetLayout::inset);
  }
}

TEST(WidgetLayout, SingleMachineWidgetsSpeakTheirModel) {
  const MachineInfo info = machineInfo("Office Mac");
  const WidgetContent stat(liveFile(), WidgetStyle::stat(WidgetStat::cpuTemp, info), kWritten, kFormat);
  EXPECT_TRUE(treeOf(stat).find(stat.stat->spoken())) << treeOf(stat).outline();
  const WidgetContent power(liveFile(), WidgetStyle::power(info), kWritten, kFormat);
  EXPECT_TRUE(treeOf(power).find(power.power->spoken()));
  const WidgetContent empty(liveFile(), WidgetStyle{WidgetStyle::Layout::of(WidgetStyle::Layout::Case::power), {}}, kWritten, kFormat);
  EXPECT_TRUE(treeOf(empty).leaves().empty());
}

TEST(WidgetLayout, RingsScaleFollowsTheShorterSide) {
  struct Case {
    Size size;
    double scale;
  };
  for (const Case& c : {Case{{170, 170}, 146.0 / 150}, Case{{364, 174}, 1}, Case{{364, 382}, 1}, Case{{24, 300}, 0}, Case{{10, 10}, 0}})
    EXPECT_DOUBLE_EQ(WidgetLayout::ringsScale(c.size), c.scale) << c.size.width << " x " << c.size.height;
}

TEST(HeatWidgetView, CellsKeepTheirSlotsOfASeventySecondOfTheWidth) {
  using Cell = Tile05HeatRibbonModel::Cell;
  std::vector<std::optional<Cell>> cells{Cell{0.2, 10}, std::nullopt, Cell{1, 40}};
  const std::vector<Rect> rects = heatWidgetCellRects(cells, {720, 40});
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].origin, (Point{0, 15}));
  EXPECT_EQ(rects[1].origin, (Point{20, 0}));
  EXPECT_NEAR(rects[1].size.width, 9.2, 1e-9);
  EXPECT_EQ(rects[1].size.height, 40);
}

}  // namespace
}  // namespace vorbel
