/*
 * Checks the menu bar pictures at three levels: the snapshots of the named moments, the board and
 * strip model made for a labelled row, and the width of the finished sheet. Rows are looked up by
 * label, then go through the board and MenuBarStripModel to the items that end up in the strip.
 * Renaming a row in the sheet therefore breaks the lookups here.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "MonitorUI/MenuBar/MenuBarStripModel.h"
#include "MonitorUI/MenuBar/MenuBarStripView.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "Vorbel/Screenshots/MenuBarSheets.h"
#include "Vorbel/Screenshots/ScreenshotExport.h"

namespace vorbel {
namespace {

using namespace MenuBarScreenshots;
using Row = MenuBarNewItemsSheet::Row;

// The rows are static so that the returned reference outlives the call. An unknown label records a
// failure and falls back to the first row, which lets the calling test run on to its end; this
// needs at least one row.
const Row& rowNamed(const std::string& label) {
  static const std::vector<Row> rows = MenuBarNewItemsSheet::rows();
  auto found = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.label == label; });
  if (found == rows.end()) ADD_FAILURE() << "no row " << label;
  return found == rows.end() ? rows.front() : *found;
}

// Returns what the strip shows, in slot order, after the model has left out items without a value;
// the row's layout alone would not tell that.
std::vector<MenuBarItem> stripItems(const Row& row) {
  const MachineBoard board = MenuBarNewItemsSheet::board(row);
  std::vector<MenuBarItem> items;
  for (const StripSlot& slot : MenuBarStripModel::make(board.entry(MachineID::thisMac()), row.layout, row.labels, false).slots) {
    items.push_back(slot.item);
  }
  return items;
}

double idealWidth(const View& view) {
  ViewGraph graph(screenshotEnvironment());
  graph.update(view);
  return graph.idealSize().width;
}

TEST(MenuBarScreenshotsTest, TheThrottledMomentIsTheBusyOneWithTheGPUHeldBackByHeat) {
  // Starts from the busy moment and changes four readings, then compares whole snapshots, so a
  // fifth difference in the throttled moment fails as well.
  MetricsSnapshot expected = momentSnapshot(MachineID::thisMac(), Moment::busy);
  expected.temperatures->gpuDieF = 214;
  expected.gpu->clockMHz = 1050;
  expected.thermalState = ThermalState::serious;
  expected.thermalPressure = ThermalPressure::heavy;
  EXPECT_EQ(momentSnapshot(MachineID::thisMac(), Moment::throttled), expected);
  EXPECT_NE(momentSnapshot(MachineID::thisMac(), Moment::calm), momentSnapshot(MachineID::thisMac(), Moment::busy));
}

TEST(MenuBarScreenshotsTest, EachRowBoardHoldsWhatItsRowSays) {
  struct Case {
    std::string label;
    bool reported;
    std::size_t ollamaModels;  // none without an Ollama part
    std::optional<double> speed;
  };
  const Case cases[] = {
      {"Waiting or stale", false, 0, std::nullopt},
      {"Ollama memory, models", true, 2, std::nullopt},
      {"AI, Ollama not answering", true, 0, std::nullopt},
      {"Speed, generating", true, 2, 48.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const MachineBoard board = MenuBarNewItemsSheet::board(rowNamed(c.label));
    const MachineEntry* entry = board.entry(MachineID::thisMac());
    // The lookup returns a pointer, so it is checked before the first use.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->status, c.reported ? MachineStatus::live : MachineStatus::waiting);
    ASSERT_EQ(entry->snapshot.has_value(), c.reported);
    // A waiting machine has no snapshot, so there is nothing further to read for that row.
    if (!c.reported) continue;
    const MetricsSnapshot& s = *entry->snapshot;
    EXPECT_EQ(s.ollama ? s.ollama->models.size() : 0u, c.ollamaModels);
    // Zero models in the table stands for a missing Ollama part, not for a part with an empty
    // list.
    EXPECT_EQ(s.ollama.has_value(), c.ollamaModels > 0);
    ASSERT_TRUE(s.runners);
    ASSERT_EQ(s.runners->size(), 1u);
    // Compares optionals: a runner is there in each reported row, but without a speed unless the
    // row is generating.
    EXPECT_EQ(s.runners->front().tokensPerSecond, c.speed);
  }
  // Without a heat level the machine is still waiting; with one, its entry holds exactly the
  // snapshot made for that level.
  EXPECT_EQ(stripBoard(std::nullopt).entry(MachineID::thisMac())->status, MachineStatus::waiting);
  EXPECT_EQ(stripBoard(HeatLevel::hot).entry(MachineID::thisMac())->snapshot, stripSnapshot(HeatLevel::hot));
}

TEST(MenuBarScreenshotsTest, AnIdleRunnerLeavesTheSpeedOutOfTheStrip) {
  auto hasSpeed = [](const std::string& label) {
    const std::vector<MenuBarItem> items = stripItems(rowNamed(label));
    return std::find(items.begin(), items.end(), MenuBarItem::tokensPerSecond) != items.end();
  };
  EXPECT_TRUE(hasSpeed("Speed, generating"));
  EXPECT_TRUE(hasSpeed("Speed, word labels"));
  EXPECT_FALSE(hasSpeed("Speed, idle (hidden)"));
}

TEST(MenuBarScreenshotsTest, AStripWiderThanItsColumnWidensTheColumn) {
  // 24 pt inset on both sides, a label column and two strip columns.
  EXPECT_EQ(idealWidth(MenuBarSheet{MenuBarStyle::bars}), 24 + 150 + 260 + 260 + 24);
  const MenuBarStripModel words = MenuBarStripModel::make(stripBoard(HeatLevel::warm).entry(MachineID::thisMac()),
                                                          MenuBarLayout::preset(MenuBarStyle::numbers),
                                                          MenuBarLabels::words, false);
  const double strip = idealWidth(MenuBarStripView{words, false});
  // Both strip columns grow together. A 300 pt strip would need 312 with its 12 pt of room, giving
  // 24 + 150 + 624 + 24 = 822; a 240 pt strip would stay at the 260 minimum and give 718.
  const double column = std::max(260.0, strip + 12);
  EXPECT_NEAR(idealWidth(MenuBarSheet{MenuBarStyle::numbers}), 24 + 150 + 2 * column + 24, 0.5);
}

}  // namespace
}  // namespace vorbel
