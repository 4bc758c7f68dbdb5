/*
 * Checks the menu bar settings page and the rows of alert switches. A page model splits the stats
 * into those shown, with their form and possible moves, and those still on offer in groups. Chip,
 * snapshot and the Ollama switch decide which are left out, blocked or noted. The alert rows turn
 * a set of enabled alerts into a fixed list, and setting gives back the set with one member
 * switched.
 */
#include <gtest/gtest.h>

#include "MonitorModel/Settings/AlertSettingRows.h"
#include "MonitorModel/Settings/MenuBarPageModel.h"
#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {
namespace {

// Gives each item its default form and keeps the order passed in, which the move checks depend on.
MenuBarLayout showing(std::vector<MenuBarItem> items) {
  std::vector<MenuBarEntry> entries;
  for (MenuBarItem item : items) entries.push_back({item, defaultForm(item), true});
  return MenuBarLayout(entries);
}

const MenuBarPageModel::ShownRow& rowOf(const MenuBarPageModel& model, MenuBarItem item) {
  for (const auto& row : model.shown) {
    if (row.item == item) return row;
  }
  throw std::runtime_error("no row");
}

bool offers(const MenuBarPageModel& model, MenuBarItem item) {
  return std::any_of(model.more.begin(), model.more.end(), [&](const auto& row) { return row.item == item; });
}

TEST(MenuBarPage, NothingShownOffersEveryStatGroupedInOrder) {
  const MenuBarPageModel model(MenuBarLayout(std::vector<MenuBarEntry>{}), nullptr, nullptr, true);
  EXPECT_TRUE(model.shown.empty());
  // ASSERT stops the test on a mismatch, because the loop indexes both lists with the same
  // counter.
  ASSERT_EQ(model.moreGroups.size(), menuBarItemGroups.size());
  std::size_t count = 0;
  for (std::size_t i = 0; i < model.moreGroups.size(); ++i) {
    EXPECT_EQ(model.moreGroups[i].group, menuBarItemGroups[i]);
    count += model.moreGroups[i].rows.size();
  }
  EXPECT_EQ(model.more.size(), count);
  // The group sizes add up to the number of stats, so leaving one out would make the sum too
  // small.
  EXPECT_EQ(count, allCases<MenuBarItem>().size());
}

TEST(MenuBarPage, FormWordsAndChoices) {
  // The three stats cover bars alone, a number alone, and a choice of both, for which onlyForm is
  // empty. Their order also makes everyCore first and cpuLoad last for the move checks.
  const MenuBarPageModel model(showing({MenuBarItem::everyCore, MenuBarItem::networkDown, MenuBarItem::cpuLoad}),
                               nullptr, nullptr, true);
  EXPECT_EQ(rowOf(model, MenuBarItem::everyCore).onlyForm, "Bars only");
  EXPECT_EQ(rowOf(model, MenuBarItem::networkDown).onlyForm, "Number only");
  EXPECT_TRUE(rowOf(model, MenuBarItem::cpuLoad).choosesForm);
  EXPECT_EQ(rowOf(model, MenuBarItem::cpuLoad).onlyForm, std::nullopt);
  EXPECT_EQ(MenuBarPageModel::formWords(MenuBarItem::cpuLoad), "Number or bar");
  EXPECT_FALSE(offers(model, MenuBarItem::cpuLoad));

  EXPECT_FALSE(rowOf(model, MenuBarItem::everyCore).canMoveUp);
  EXPECT_TRUE(rowOf(model, MenuBarItem::everyCore).canMoveDown);
  EXPECT_TRUE(rowOf(model, MenuBarItem::networkDown).canMoveUp);
  EXPECT_FALSE(rowOf(model, MenuBarItem::cpuLoad).canMoveDown);
  EXPECT_EQ(rowOf(model, MenuBarItem::cpuLoad).sample.shown().size(), 1u);
  EXPECT_EQ(rowOf(model, MenuBarItem::cpuLoad).note, name(MenuBarItem::cpuLoad).about());

  const MenuBarPageModel single(showing({MenuBarItem::cpuLoad}), nullptr, nullptr, true);
  EXPECT_FALSE(single.shown[0].canMoveUp || single.shown[0].canMoveDown);
}

TEST(MenuBarPage, StatsTheMachineLacksKeepTheirRowButAreNotOffered) {
  // Both lacks are known here: the chip has no super cores and the snapshot no battery. A stat
  // already shown keeps its row with a note, while one not shown isn't offered.
  ChipProfile chip = ChipProfile::unknown();
  chip.superCores.reset();
  MetricsSnapshot snapshot;  // no battery part
  const MenuBarPageModel shown(showing({MenuBarItem::superCoreLoad, MenuBarItem::batteryPower}), &chip, &snapshot, true);
  EXPECT_EQ(rowOf(shown, MenuBarItem::superCoreLoad).note, "Not on this computer");
  EXPECT_EQ(rowOf(shown, MenuBarItem::batteryPower).note, "Not on this computer");
  const MenuBarPageModel hidden(MenuBarLayout(std::vector<MenuBarEntry>{}), &chip, &snapshot, true);
  EXPECT_FALSE(offers(hidden, MenuBarItem::superCoreLoad));
  EXPECT_FALSE(offers(hidden, MenuBarItem::batteryPower));
  // Without a chip nothing is ruled out.
  EXPECT_TRUE(offers(MenuBarPageModel(MenuBarLayout(std::vector<MenuBarEntry>{}), nullptr, &snapshot, true), MenuBarItem::batteryPower));
}

TEST(MenuBarPage, OllamaStatsNeedWatchOllama) {
  const MenuBarPageModel off(showing({MenuBarItem::aiMemory, MenuBarItem::tokensPerSecond}), nullptr, nullptr, false);
  EXPECT_EQ(rowOf(off, MenuBarItem::aiMemory).note, MenuBarPageModel::needsWatchOllama);
  EXPECT_EQ(rowOf(off, MenuBarItem::tokensPerSecond).note, name(MenuBarItem::tokensPerSecond).about());
  // aiMemory needs Ollama too, but it is already shown, so modelsLoaded is the one blocked row
  // among those offered.
  for (const auto& row : off.more) {
    EXPECT_EQ(row.blocked.has_value(), row.item == MenuBarItem::modelsLoaded) << rawValue(row.item);
  }
  const MenuBarPageModel on(showing({MenuBarItem::aiMemory}), nullptr, nullptr, true);
  EXPECT_EQ(rowOf(on, MenuBarItem::aiMemory).note, name(MenuBarItem::aiMemory).about());
  for (const auto& row : on.more) EXPECT_FALSE(row.blocked);
}

TEST(MenuBarPage, AGroupWithNothingLeftIsLeftOut) {
  // Showing the whole power group leaves it no rows to offer. It is dropped rather than listed
  // empty, hence one group fewer.
  const auto power = items(MenuBarItemGroup::power);
  const MenuBarPageModel model(showing({power.begin(), power.end()}), nullptr, nullptr, true);
  for (const auto& group : model.moreGroups) EXPECT_NE(group.group, MenuBarItemGroup::power);
  EXPECT_EQ(model.moreGroups.size(), menuBarItemGroups.size() - 1);
}

TEST(AlertRows, ListInFixedOrderAndSwitchOneMember) {
  using W = FloatingPanelWarning;
  const PanelWarningAlertRows rows({W::onBattery, W::heat, W::lowDisk});
  ASSERT_EQ(rows.rows.size(), 7u);
  EXPECT_EQ(rows.rows[0].warning, W::swapOnLowDisk);
  EXPECT_EQ(rows.rows[5].warning, W::cpuFallback);
  // The switched-on rows sit at 1 and 6, in the list's fixed order, whatever order the set was
  // written in.
  EXPECT_TRUE(rows.rows[1].isOn && rows.rows[6].isOn && !rows.rows[0].isOn);
  // Switching lowDisk off leaves heat in the set, so members other than the one named are carried
  // over.
  EXPECT_EQ(PanelWarningAlertRows::setting(W::lowDisk, false, {W::lowDisk, W::heat}), std::set<W>{W::heat});
  EXPECT_EQ(PanelWarningAlertRows::setting(W::onBattery, true, {W::heat}), (std::set<W>{W::heat, W::onBattery}));

  const LocalAIAlertRows none({});
  ASSERT_EQ(none.rows.size(), 3u);
  for (const auto& row : none.rows) EXPECT_FALSE(row.isOn);
  const std::set<LocalAIAlert> all{LocalAIAlert::memoryTight, LocalAIAlert::twoRunners, LocalAIAlert::slowedByHeat};
  // The temporary lives until the loop ends because the range binds to its data member directly.
  for (const auto& row : LocalAIAlertRows(all).rows) EXPECT_TRUE(row.isOn);
  // Switching on a member already there, or off one that isn't, returns an equal set.
  EXPECT_EQ(LocalAIAlertRows::setting(LocalAIAlert::twoRunners, true, all), all);
  EXPECT_EQ(LocalAIAlertRows::setting(LocalAIAlert::twoRunners, false, {}), std::set<LocalAIAlert>{});
}

}  // namespace
}  // namespace vorbel
