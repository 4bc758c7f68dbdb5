/*
 * Checks the list of entries that settings search works on, and a few searches over it. The index
 * is built from the menu bar items, panel items and four flags passed in, and its order is part of
 * what is tested. One fixed list of ids serves as the base: tests compare with it directly, insert
 * the flagged entries into it or take expected results from it.
 */
#include <gtest/gtest.h>

#include <set>

#include "MonitorModel/Settings/SettingsSearch.h"

namespace vorbel {
namespace {

std::vector<std::string> ids(const std::vector<SettingsEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) out.push_back(entry.id);
  return out;
}

std::vector<std::string> resultIds(const std::vector<SettingsSearchResult>& results) {
  std::vector<std::string> out;
  for (const auto& result : results) out.push_back(result.id());
  return out;
}

// The seven pages come first, and a later test slices them off by that count. The list has 44 ids,
// a number the uniqueness test uses in its sum.
const std::vector<std::string> bareIndex{
    "page.general", "page.menuBar", "page.floatingPanel", "page.aiModels", "page.alerts", "page.widgets",
    "page.about", "openAtLogin", "temperature", "labels", "floatingPanel.show", "floatingPanel.layout",
    "floatingPanel.size", "floatingPanel.shape", "floatingPanel.labels", "floatingPanel.heatFilter",
    "floatingPanel.showName", "fitTightAbove", "fitKeepFree", "fitCheckSize", "fitCheckContext", "gpuLimit",
    "aiModels.speedTest", "extraRunnerPorts", "watchOllama", "hotChip", "memoryPressureAlert",
    "memoryGrowthAlert", "sleepCutShortAlert", "panelWarningAlert.swapOnLowDisk", "panelWarningAlert.lowDisk",
    "panelWarningAlert.diskFilling", "panelWarningAlert.swapGrowing", "panelWarningAlert.nearGPULimit",
    "panelWarningAlert.cpuFallback", "panelWarningAlert.onBattery", "localAIAlert.memoryTight",
    "localAIAlert.twoRunners", "localAIAlert.slowedByHeat", "alertRules", "widgetStyles", "sendFeedback",
    "copyDiagnostics", "quit"};

TEST(SettingsIndex, WithoutItemsOrFlagsListsTheFixedEntriesInOrder) {
  EXPECT_EQ(ids(SettingsSearch::index({}, {}, false, false, false, false)), bareIndex);
}

TEST(SettingsIndex, FlagsAddTheirEntriesInPlace) {
  std::vector<std::string> expected = bareIndex;
  // The anchor must be in the list, since one past end() is not a valid position. The search runs
  // afresh on each call because insert can invalidate earlier iterators.
  const auto insertAfter = [&](const std::string& anchor, std::vector<std::string> added) {
    const auto at = std::find(expected.begin(), expected.end(), anchor);
    expected.insert(at + 1, added.begin(), added.end());
  };
  insertAfter("floatingPanel.showName", {"floatingPanel.reset"});
  insertAfter("aiModels.speedTest",
              {"ollamaSetting.OLLAMA_KEEP_ALIVE", "ollamaSetting.OLLAMA_MAX_LOADED_MODELS",
               "ollamaSetting.OLLAMA_NUM_PARALLEL", "ollamaSetting.OLLAMA_FLASH_ATTENTION",
               "ollamaSetting.OLLAMA_KV_CACHE_TYPE", "ollamaSetting.OLLAMA_CONTEXT_LENGTH",
               "ollamaSetting.OLLAMA_MODELS"});
  insertAfter("widgetStyles", {"checkAutomatically", "checkNow", "shareUsage"});
  EXPECT_EQ(ids(SettingsSearch::index({}, {}, true, true, true, true)), expected);
}

TEST(SettingsIndex, EveryIdIsUniqueWithEveryItem) {
  const auto& panelItems = FloatingPanelItem::allCases();
  const auto menuItems = allCases<MenuBarItem>();
  const auto entries = SettingsSearch::index({menuItems.begin(), menuItems.end()}, panelItems, true, true, true, true);
  const auto all = ids(entries);
  // A set drops duplicates, so equal sizes mean unique ids. In the sum below, 11 is what the flags
  // add: 1 + 7 + 3 entries.
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
  EXPECT_EQ(all.size(), 44 + 11 + menuItems.size() + panelItems.size());
  EXPECT_EQ(SettingsEntry::menuBarItem(MenuBarItem::cpuLoad).id, "menuBar.cpuLoad");
  EXPECT_EQ(SettingsEntry::panelWarningAlert(FloatingPanelWarning::lowDisk).subtitle,
            "When the floating panel shows \"Low disk\"");
}

TEST(SettingsIndex, CommonWordsFindTheirGroups) {
  const auto entries = SettingsSearch::index({}, {}, false, false, false, false);
  const auto pages = SettingsSearch::results("page", entries);
  EXPECT_EQ(resultIds(pages), std::vector<std::string>(bareIndex.begin(), bareIndex.begin() + 7));
  // An empty match means the title didn't contain the query, so these hits come from the subtitle
  // or keywords.
  for (const auto& result : pages) EXPECT_TRUE(result.match.empty());

  std::vector<std::string> alerts{"page.alerts", "hotChip", "memoryPressureAlert", "memoryGrowthAlert",
                                  "sleepCutShortAlert"};
  // Walking the bare index keeps the expected alerts in index order. alertRules follows the two
  // prefixed groups there, so it is added last.
  for (const auto& id : bareIndex) {
    if (id.starts_with("panelWarningAlert.") || id.starts_with("localAIAlert.")) alerts.push_back(id);
  }
  alerts.push_back("alertRules");
  EXPECT_EQ(resultIds(SettingsSearch::results("notification", entries)), alerts);
  EXPECT_EQ(resultIds(SettingsSearch::results("°f", entries)), (std::vector<std::string>{"page.general", "temperature"}));
}

}  // namespace
}  // namespace vorbel
