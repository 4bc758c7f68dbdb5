/*
 * Checks what the floating panel's settings page shows for given layouts, chip, snapshot and
 * Ollama watching switch. Each test prepares the layouts, builds a page model from them and reads
 * its rows, groups, flags and texts. A test that edits the layouts builds a new model afterwards
 * to see the change. A null chip and snapshot rule no cell out, so the tests about grouping and
 * counts pass null for both.
 */
#include <gtest/gtest.h>

#include "MonitorModel/Settings/FloatingPanelPageModel.h"
#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {
namespace {

using Special = FloatingPanelItem::Special;

// Adds a layout to the built-in ones. The tests need add to make it active, because they read the
// model's shown cells as the ones passed here.
FloatingPanelLayouts userLayout(std::vector<FloatingPanelItem> cells) {
  FloatingPanelLayouts layouts = FloatingPanelLayouts::defaultLayouts();
  layouts.add(cells, "Mine", "mine");
  return layouts;
}

std::vector<std::string> groupTitles(const FloatingPanelPageModel& model) {
  std::vector<std::string> titles;
  for (const auto& group : model.moreGroups) titles.push_back(group.title);
  return titles;
}

// The reference points into the model, so the model has to outlive it. A missing row throws, as
// there would be nothing valid to return.
const FloatingPanelPageModel::ShownRow& rowOf(const FloatingPanelPageModel& model, const FloatingPanelItem& item) {
  for (const auto& row : model.shown) {
    if (row.item == item) return row;
  }
  throw std::runtime_error("no row");
}

bool offers(const FloatingPanelPageModel& model, const FloatingPanelItem& item) {
  return std::any_of(model.more.begin(), model.more.end(), [&](const auto& row) { return row.item == item; });
}

TEST(FloatingPanelPage, EmptyLayoutOffersEveryCellInItsGroup) {
  const FloatingPanelPageModel model(userLayout({}), nullptr, nullptr, true);
  EXPECT_EQ(groupTitles(model), (std::vector<std::string>{"Heat", "CPU", "GPU", "Memory", "Power", "Network and disk",
                                                          "AI models", "Other"}));
  const auto& heat = model.moreGroups[0].rows;
  std::vector<FloatingPanelItem> heatCells;
  for (const auto& row : heat) heatCells.push_back(row.item);
  EXPECT_EQ(heatCells, (std::vector<FloatingPanelItem>{FloatingPanelItem::stat(MenuBarItem::cpuTemp),
                                                       FloatingPanelItem::stat(MenuBarItem::gpuTemp),
                                                       FloatingPanelItem::stat(MenuBarItem::fans),
                                                       Special::thermalPressure, Special::hottestTemp}));
  EXPECT_EQ(model.moreGroups.back().rows.at(0).item, FloatingPanelItem(Special::warnings));
  EXPECT_EQ(model.more.size(), FloatingPanelItem::allCases().size());
  EXPECT_TRUE(model.canDelete);
  EXPECT_FALSE(model.showsReset);

  // Warnings is the one cell of the "Other" group. Once the layout holds it, that group has no
  // rows left and drops out, so "AI models" comes last.
  const FloatingPanelPageModel withWarnings(userLayout({Special::warnings}), nullptr, nullptr, true);
  EXPECT_EQ(groupTitles(withWarnings).back(), "AI models");
}

TEST(FloatingPanelPage, NudgeAboveEightCells) {
  // Eight cells is the last count without the nudge, nine the first with it. Taking begin() + 9
  // needs at least nine cases.
  const auto& all = FloatingPanelItem::allCases();
  const FloatingPanelPageModel eight(userLayout({all.begin(), all.begin() + 8}), nullptr, nullptr, true);
  EXPECT_EQ(eight.nudge, std::nullopt);
  const FloatingPanelPageModel nine(userLayout({all.begin(), all.begin() + 9}), nullptr, nullptr, true);
  EXPECT_EQ(nine.nudge, "Harder to read at a glance.");
  EXPECT_FALSE(nine.shown.front().canMoveUp);
  EXPECT_TRUE(nine.shown.front().canMoveDown);
  EXPECT_FALSE(nine.shown.back().canMoveDown);
}

TEST(FloatingPanelPage, BuiltInsResetAndUndoOffers) {
  FloatingPanelLayouts layouts = FloatingPanelLayouts::defaultLayouts();
  FloatingPanelPageModel plain(layouts, nullptr, nullptr, true);
  EXPECT_FALSE(plain.canDelete);
  EXPECT_TRUE(plain.showsReset);
  EXPECT_FALSE(plain.canReset);
  EXPECT_EQ(plain.undo, std::nullopt);

  // Adding a cell makes the active built-in differ from its default, which enables reset and marks
  // the title but not the name.
  layouts.addItem(Special::warnings);
  FloatingPanelPageModel edited(layouts, nullptr, nullptr, true);
  EXPECT_TRUE(edited.canReset);
  const auto active = std::find_if(edited.layouts.begin(), edited.layouts.end(), [](auto& l) { return l.isActive; });
  EXPECT_EQ(active->title(), active->name + " \u00B7 Edited");

  const std::string name = edited.active.name;
  layouts.reset(edited.active.id);
  EXPECT_EQ(FloatingPanelPageModel(layouts, nullptr, nullptr, true).undo,
            (FloatingPanelPageModel::Undo{"Reset " + name, true}));

  // Renaming before removing shows that the undo text uses the name held at deletion, not the
  // "Mine" it was added with.
  FloatingPanelLayouts mine = userLayout({});
  mine.rename("mine", "My panel");
  mine.remove("mine");
  EXPECT_EQ(FloatingPanelPageModel(mine, nullptr, nullptr, true).undo,
            (FloatingPanelPageModel::Undo{"Deleted My panel", false}));
}

TEST(FloatingPanelPage, CellsTheMachineLacksOrThatNeedOllama) {
  // A snapshot without a battery part means the machine has no battery, while a null snapshot
  // leaves that open.
  MetricsSnapshot noBattery;
  ChipProfile chip = ChipProfile::unknown();
  chip.efficiencyCores.reset();
  const FloatingPanelItem efficiency = FloatingPanelItem::stat(MenuBarItem::efficiencyCoreLoad);
  const FloatingPanelPageModel shown(userLayout({Special::timeLeft, efficiency}), &chip, &noBattery, true);
  EXPECT_EQ(rowOf(shown, Special::timeLeft).note, "Not on this computer");
  EXPECT_EQ(rowOf(shown, efficiency).note, "Not on this computer");
  const FloatingPanelPageModel hidden(userLayout({}), &chip, &noBattery, true);
  EXPECT_FALSE(offers(hidden, Special::timeLeft));
  EXPECT_FALSE(offers(hidden, efficiency));
  for (const auto& layout : hidden.layouts) EXPECT_NE(layout.id, "onBattery");
  EXPECT_TRUE(offers(FloatingPanelPageModel(userLayout({}), nullptr, nullptr, true), Special::timeLeft));

  // gpuSplit needs Ollama watching and runnerState doesn't. gpuSplit is not in the condition below
  // because it is already shown and so isn't among the offered rows.
  const FloatingPanelPageModel off(userLayout({Special::gpuSplit, Special::runnerState}), nullptr, nullptr, false);
  EXPECT_EQ(rowOf(off, Special::gpuSplit).note, "Turn on Watch Ollama in AI models to use this");
  EXPECT_NE(rowOf(off, Special::runnerState).note, "Turn on Watch Ollama in AI models to use this");
  for (const auto& row : off.more) {
    const bool needs = row.item == FloatingPanelItem(Special::modelAndContext) ||
                       row.item == FloatingPanelItem(Special::unloadCountdown) ||
                       row.item == FloatingPanelItem::stat(MenuBarItem::aiMemory) ||
                       row.item == FloatingPanelItem::stat(MenuBarItem::modelsLoaded);
    EXPECT_EQ(row.blocked.has_value(), needs) << row.name;
  }

  // This is a copy, so clearing its items touches no other layout. A cell the chip lacks stays
  // listed while the layout holds it and goes once it doesn't. timeLeft stays because listedItems
  // gets no snapshot that could tell of a missing battery.
  FloatingPanelLayout holding = userLayout({efficiency}).active();
  const auto listed = FloatingPanelPageModel::listedItems(holding, &chip);
  EXPECT_NE(std::find(listed.begin(), listed.end(), efficiency), listed.end());
  holding.items.clear();
  const auto dropped = FloatingPanelPageModel::listedItems(holding, &chip);
  EXPECT_EQ(std::find(dropped.begin(), dropped.end(), efficiency), dropped.end());
  EXPECT_NE(std::find(dropped.begin(), dropped.end(), FloatingPanelItem(Special::timeLeft)), dropped.end());
}

}  // namespace
}  // namespace vorbel
