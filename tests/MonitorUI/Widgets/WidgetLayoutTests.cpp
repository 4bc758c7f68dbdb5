// The widget root view: the stopped view replacing every layout, the rings' scale, the heat
// ribbon's cell geometry, the cores widget's bars on machines with many cores, the power
// widget's state word, the hour grid's
// rows and the large layout's dividers, read from the accessibility tree, layout and pixels of
// the drawn widget.
#include "MonitorUI/MachineFixtures.h"
#include "MonitorUI/Widgets/CoresWidgetView.h"
#include "MonitorUI/Widgets/HeatWidgetView.h"
#include "MonitorUI/Widgets/WidgetLayout.h"
#include "MonitorUI/Widgets/WidgetViewPieces.h"
#include "Platform/ViewKit/Rendering.h"
#include "ZidedezUzar/Board/HeatBand.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using namespace test_support;

// Locale and time zone are fixed here, so the expected texts below don't depend on the settings of
// the computer running the tests.
const LastSeenFormat kFormat{DateFormatStyle::none, DateFormatStyle::short_, "en_US", "UTC"};
const WallTime kWritten = sampleTime(0);

// One live machine with a snapshot, in a file stamped kWritten. Content built at kWritten counts
// as current, and the tests make it stale by passing a later time instead of changing the file.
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

// Lays the content out at its own style's picture size, so that frames in the tree can be compared
// with the widget's inset.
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
    // 4500 s is 75 minutes after the file was written, long enough for the content to count as
    // stopped although the machine in it is still marked live.
    const WidgetContent content(liveFile(), style, kWritten + 4500s, kFormat);
    ASSERT_TRUE(content.stopped);
    const AccessibilityNode tree = treeOf(content);
    const auto leaves = tree.leaves();
    // A single leaf shows both that nothing of the normal layout is left and that the stopped view
    // is read out as one element. It has to be an ASSERT, because the next lines index leaves[0].
    ASSERT_EQ(leaves.size(), 1u) << tree.outline();
    EXPECT_NE(leaves[0]->label.find("Vorbel isn't running"), std::string::npos);
    // The time is 20:00 UTC in en_US style, where a narrow no-break space (U+202F) stands before
    // PM. An ordinary space would not match.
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
  // Built by hand with an empty second member instead of through WidgetStyle::power(info). Such a
  // widget has nothing to read out, even though the file holds a live machine.
  const WidgetContent empty(liveFile(), WidgetStyle{WidgetStyle::Layout::of(WidgetStyle::Layout::Case::power), {}}, kWritten, kFormat);
  EXPECT_TRUE(treeOf(empty).leaves().empty());
}

TEST(WidgetLayout, RingsScaleFollowsTheShorterSide) {
  struct Case {
    Size size;
    double scale;
  };
  // The expected values follow (shorter side - 24) / 150, held between 0 and 1. 170 gives 146 /
  // 150, 174 gives exactly 1, and 382 x 364 would give 340 / 150 but stops at 1. A side of 24
  // leaves no room, and 10 would go negative, so both give 0.
  for (const Case& c : {Case{{170, 170}, 146.0 / 150}, Case{{364, 174}, 1}, Case{{364, 382}, 1}, Case{{24, 300}, 0}, Case{{10, 10}, 0}})
    EXPECT_DOUBLE_EQ(WidgetLayout::ringsScale(c.size), c.scale) << c.size.width << " x " << c.size.height;
}

// Whether `part` shows pixel for pixel somewhere in `whole`.
bool showsPicture(const QImage& whole, const QImage& part) {
  // Tries each position where the part fits entirely. A part wider or taller than the whole gets
  // no position and gives false, while an empty part matches at the first one.
  for (int top = 0; top + part.height() <= whole.height(); ++top)
    for (int left = 0; left + part.width() <= whole.width(); ++left) {
      // Both loop conditions test this flag, so a position is given up at its first differing
      // pixel. That keeps the search quick enough for a full widget picture.
      bool same = true;
      for (int y = 0; same && y < part.height(); ++y)
        for (int x = 0; same && x < part.width(); ++x) same = whole.pixel(left + x, top + y) == part.pixel(x, y);
      if (same) return true;
    }
  return false;
}

TEST(PowerWidgetView, StateWordIsDrawnWholeBesideTheLabel) {
  const MachineInfo info = machineInfo("Office Mac");
  // An offline machine shows the stopped view instead.
  for (MachineStatus status : {MachineStatus::waiting, MachineStatus::notSetUp, MachineStatus::live}) {
    // A new file for each status, so that changes from one round don't carry over into the next.
    SharedSnapshotFile file = liveFile();
    file.machines[0].status = status;
    PowerStats power;
    power.packageWatts = 48;  // of a 50 W typical peak: "Near peak"
    file.machines[0].snapshot->power = power;
    const WidgetContent content(file, WidgetStyle::power(info), kWritten, kFormat);
    // The power model, its state and the state's word are all optional and are dereferenced below,
    // so a missing one must end the test here.
    ASSERT_TRUE(content.power && content.power->stat.state && content.power->stat.state->word);
    const StateStyle& state = *content.power->stat.state;
    SCOPED_TRACE(*state.word);
    RenderOptions options;
    options.size = content.style.pictureSize();
    const QImage widget = renderImage(View(WidgetLayout{content, LabelMode::both}), options);
    const bool isLive = status == MachineStatus::live;
    // The same word drawn by itself serves as the pattern to look for. Both renders leave the
    // scale at its default, since pixels can only be compared at equal scale. A word that was
    // shortened or squeezed in the widget would have no exact match.
    const QImage word = renderImage(View(widgetStateWordAlone(state, isLive, ColorScheme::dark)).colorScheme(ColorScheme::dark), RenderOptions{});
    EXPECT_TRUE(showsPicture(widget, word));
  }
}

TEST(HeatWidgetView, CellsKeepTheirSlotsOfASeventySecondOfTheWidth) {
  using Cell = Tile05HeatRibbonModel::Cell;
  // The gap in the middle checks that an empty cell yields no rectangle but still takes up its
  // slot.
  std::vector<std::optional<Cell>> cells{Cell{0.2, 10}, std::nullopt, Cell{1, 40}};
  const std::vector<Rect> rects = heatWidgetCellRects(cells, {720, 40});
  ASSERT_EQ(rects.size(), 2u);
  // With a width of 720 a slot is 720 / 72 = 10 wide. The cell of height 10 is centred in the
  // height of 40, so it starts at (40 - 10) / 2 = 15.
  EXPECT_EQ(rects[0].origin, (Point{0, 15}));
  // The second rectangle belongs to the third cell, so it starts at 2 * 10 = 20 and not at 10.
  EXPECT_EQ(rects[1].origin, (Point{20, 0}));
  // 9.2 of the slot's 10 are filled, which leaves 0.8 before the next slot.
  EXPECT_NEAR(rects[1].size.width, 9.2, 1e-9);
  EXPECT_EQ(rects[1].size.height, 40);
}

// The medium widget's width inside its insets.
constexpr double kMediumContentWidth = 364 - 2 * WidgetLayout::inset;

// One group per count, and a count list without entries gives no groups. Every group has the same
// core type and numbers its bars from 0.
std::vector<Tile12PerCoreBarsModel::Group> loadGroups(const std::vector<std::size_t>& coresPerType) {
  std::vector<Tile12PerCoreBarsModel::Group> groups;
  for (std::size_t count : coresPerType) {
    Tile12PerCoreBarsModel::Group group{CoreType::general, "Cores", {}};
    for (std::size_t i = 0; i < count; ++i) {
      // Loads run 0, 0.1 up to 0.9 and then start again, so the mean of neighbouring cores can be
      // worked out by hand.
      const double load = static_cast<double>(i % 10) / 10;
      group.bars.push_back({static_cast<std::int64_t>(i), load, heatOfLoad(load), std::nullopt});
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

TEST(CoresWidgetView, BarsGetThinnerThenShareBarsToFitTheWidth) {
  struct Case {
    std::vector<std::size_t> coresPerType;
    double barWidth, barGap;
    std::size_t coresPerBar;
  };
  // 24 bars of 11 with gaps of 4 would span 24 * 11 + 23 * 4 = 356, so they drop to 10 and 3.5,
  // which span 320.5. 64 bars of 3.5 with gaps of 1.5 span 318.5. 128 cores keep that spacing and
  // put two cores on a bar, which makes 64 bars again. Without any groups the widest spacing
  // stays.
  for (const Case& c : {Case{{8}, 11, 4, 1}, Case{{12, 4}, 11, 4, 1}, Case{{16, 8}, 10, 3.5, 1}, Case{{24}, 10, 3.5, 1},
                        Case{{32}, 7.5, 2.5, 1}, Case{{64}, 3.5, 1.5, 1}, Case{{128}, 3.5, 1.5, 2},
                        Case{{64, 64}, 3.5, 1.5, 2}, Case{{}, 11, 4, 1}}) {
    const auto groups = loadGroups(c.coresPerType);
    const CoresWidgetBars bars = CoresWidgetBars::fitting(groups, kMediumContentWidth);
    SCOPED_TRACE(::testing::PrintToString(c.coresPerType));
    EXPECT_EQ(bars.spacing, (Tile12BarSpacing{c.barWidth, c.barGap}));
    EXPECT_EQ(bars.coresPerBar, c.coresPerBar);
    EXPECT_LE(bars.width(), kMediumContentWidth);
    // Bars are shared within a group and groups are not merged. The loop below indexes both lists
    // with the same i, so the sizes must match first.
    ASSERT_EQ(bars.groups.size(), groups.size());
    // The division rounds up, so leftover cores still get a bar: 200 cores at three per bar would
    // make (200 + 3 - 1) / 3 = 67.
    for (std::size_t i = 0; i < groups.size(); ++i)
      EXPECT_EQ(bars.groups[i].bars.size(), (groups[i].bars.size() + c.coresPerBar - 1) / c.coresPerBar);
  }
}

TEST(CoresWidgetView, ASharedBarShowsTheMeanLoadOfItsCores) {
  const auto groups = loadGroups({200});
  const CoresWidgetBars bars = CoresWidgetBars::fitting(groups, kMediumContentWidth);
  // Two cores per bar would still leave 100 bars spanning 498.5. Three per bar make 67 bars
  // spanning 333.5.
  ASSERT_EQ(bars.coresPerBar, 3u);
  ASSERT_EQ(bars.groups[0].bars.size(), 67u);
  const Tile12PerCoreBarsModel::Bar& first = bars.groups[0].bars.front();
  EXPECT_EQ(first.id, 0);
  EXPECT_DOUBLE_EQ(first.load, 0.1);  // cores at 0, 0.1 and 0.2
  EXPECT_DOUBLE_EQ(first.heat, heatOfLoad(0.1));
  const Tile12PerCoreBarsModel::Bar& last = bars.groups[0].bars.back();
  // A shared bar takes the id of its first core. The last bar starts after 66 full bars, at core
  // 66 * 3 = 198.
  EXPECT_EQ(last.id, 198);
  EXPECT_DOUBLE_EQ(last.load, 0.85);  // the two cores left over, at 0.8 and 0.9
}

TEST(CoresWidgetView, ManyCoresStayInsideTheWidgetUnderAWholeHeader) {
  const MachineInfo info = machineInfo("Office Mac");
  for (std::size_t count : {8, 24, 32, 64, 128}) {
    SCOPED_TRACE(count);
    SharedSnapshotFile file = liveFile();
    file.machines[0].snapshot->cpu = CPUStats{cores(CoreType::general, 0, std::vector<double>(count, 1.0)), {}};
    const WidgetContent content(file, WidgetStyle::cores(info), kWritten, kFormat);
    RenderOptions options;
    // At scale 1 a pixel equals a layout unit, so the inset can be used directly as a pixel
    // coordinate below.
    options.scale = 1;
    options.size = content.style.pictureSize();
    // Framed at the widget's size as the host frames it: content wider than that spills out on both sides.
    const View framed = View(WidgetLayout{content, LabelMode::both}).frame(FixedFrame{.width = options.size->width, .height = options.size->height});
    const QImage image = renderImage(framed, options);
    // True if any pixel of the rectangle isn't fully transparent; right and bottom are exclusive.
    // This relies on the picture having no background of its own.
    const auto drawnIn = [&](int left, int right, int top, int bottom) {
      for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
          if (qAlpha(image.pixel(x, y)) != 0) return true;
      return false;
    };
    const int inset = static_cast<int>(WidgetLayout::inset);
    const int dotHalo = static_cast<int>(widgetDotMetrics.dotHalo);  // the dot's halo takes no space
    EXPECT_FALSE(drawnIn(0, inset - dotHalo, 0, image.height())) << "drawn in the leading margin";
    EXPECT_FALSE(drawnIn(image.width() - inset, image.width(), 0, image.height())) << "drawn in the trailing margin";
    // Empty margins alone would also pass for a blank picture or a header pushed inwards, so
    // something must be drawn right where the header begins.
    EXPECT_TRUE(drawnIn(inset, inset + 8, inset, inset + 20)) << "no status dot at the header's start";
  }
}

}  // namespace
}  // namespace vorbel
