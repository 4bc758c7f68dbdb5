// The alert rules section's edits and its app picker, apart from their drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "MonitorModel/Settings/AlertAppPicker.h"
#include "MonitorModel/Settings/AlertRuleEdits.h"
#include "MonitorModel/Settings/LayoutRenaming.h"
#include "ZidedezUzar/Layouts/FloatingPanelLayouts.h"

namespace vorbel {
namespace {

using Stat = AlertRule::Stat;

// The number fills the last twelve digits in hexadecimal, so 42 ends in 2A. The text is 36
// characters plus the terminator, which fits the 40, and is always well formed, so the result can
// be dereferenced.
Uuid uuid(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012X", static_cast<unsigned>(n));
  return *Uuid::fromString(text);
}

// The ids are uuid(1) to uuid(count), in order, which lets tests name a rule by its place. Rules
// go in through add, so its limit of eight holds here too.
std::vector<AlertRule> rules(int count) {
  std::vector<AlertRule> list;
  for (int i = 0; i < count; ++i) AlertRuleEdits::add(list, uuid(i + 1));
  return list;
}

// The ninth add is refused silently, with the list left as it was. Removing one rule opens a place
// again, and the others close up without changing their order.
TEST(AlertRuleEdits, AddStopsAtEightRulesAndRemoveKeepsTheOrder) {
  std::vector<AlertRule> list = rules(7);
  EXPECT_TRUE(AlertRuleEdits::canAdd(list));
  AlertRuleEdits::add(list, uuid(8));
  EXPECT_FALSE(AlertRuleEdits::canAdd(list));
  AlertRuleEdits::add(list, uuid(9));
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(AlertRuleEdits::limitText(), "That is the most rules: 8.");

  AlertRuleEdits::remove(list, uuid(3));
  AlertRuleEdits::remove(list, uuid(42));  // gone already: nothing
  std::vector<Uuid> ids;
  for (const AlertRule& rule : list) ids.push_back(rule.id);
  EXPECT_EQ(ids, (std::vector<Uuid>{uuid(1), uuid(2), uuid(4), uuid(5), uuid(6), uuid(7), uuid(8)}));
  EXPECT_TRUE(AlertRuleEdits::canAdd(list));
}

TEST(AlertRuleEdits, ANewRuleWatchesCPULoadAboveNinetyForTenSeconds) {
  const std::vector<AlertRule> list = rules(1);
  EXPECT_EQ(list[0].title(), "CPU load is above 90%");
  EXPECT_EQ(list[0].seconds, 10);
  EXPECT_FALSE(list[0].app);
  EXPECT_EQ(AlertRuleEdits::prefix(uuid(1)), "alertRule.00000000-0000-0000-0000-000000000001");
}

// Edits go by id and not by index, since the list may have changed between showing a control and
// using it. The result tells whether the rule was found; when it was not, the callback must not
// touch any other rule.
TEST(AlertRuleEdits, EditsFindTheRuleByIdAndIgnoreOneThatHasGone) {
  std::vector<AlertRule> list = rules(2);
  list[1].app = AlertApp{"Builder", "org.example.builder"};
  EXPECT_TRUE(AlertRuleEdits::change(list, uuid(2), [](AlertRule& r) { r = r.with(Stat::appCPU); }));
  EXPECT_EQ(list[1].title(), "Builder CPU is above 100%");
  // Changing the stat brings that stat's own threshold and direction, such as below 20 GB for the
  // disk, but leaves the app in place, so going back to app CPU need not ask for it again.
  AlertRuleEdits::change(list, uuid(2), [](AlertRule& r) { r = r.with(Stat::cpuLoad); });
  EXPECT_EQ(list[1].app, (AlertApp{"Builder", "org.example.builder"})) << "the app waits, hidden";
  AlertRuleEdits::change(list, uuid(2), [](AlertRule& r) { r = r.with(Stat::diskFree); });
  EXPECT_EQ(list[1].title(), "Disk free is below 20 GB");

  const std::vector<AlertRule> before = list;
  EXPECT_FALSE(AlertRuleEdits::change(list, uuid(7), [](AlertRule& r) { r.value = 1; }));
  EXPECT_EQ(list, before);
}

TEST(AlertRuleEdits, StepsAndTypedNumbersAreClampedIntoTheStatsRange) {
  struct Case {
    Stat stat;
    std::int64_t value;
    std::int64_t steps;
    std::int64_t stepped;
  };
  // Steps differ by stat: 1 for swap, 5 for disk and memory pressure, 10 for app CPU, where three
  // steps down from 100 give 70. A step adds to the value as it stands, so 1 becomes 6 and not 5.
  // The sum is then held in range: 3 less 5 gives 1, and 1998 plus 5 gives 2000. The INT64 cases
  // need care before the clamp, as multiplying such a count by the step in 64 bits would overflow.
  const Case cases[] = {
      {Stat::swapUsed, 4, 1, 5},         {Stat::swapUsed, 1, -1, 1},      {Stat::diskFree, 20, 1, 25},
      {Stat::diskFree, 1, 1, 6},         {Stat::diskFree, 3, -1, 1},      {Stat::diskFree, 1998, 1, 2000},
      {Stat::cpuLoad, 100, 1, 100},      {Stat::appCPU, 100, -3, 70},     {Stat::memoryPressure, 80, 2, 90},
      {Stat::cpuLoad, 50, INT64_MAX, 100}, {Stat::cpuLoad, 50, INT64_MIN, 5},
  };
  for (const Case& c : cases) {
    AlertRule rule = AlertRule::make(uuid(1), c.stat, std::nullopt, std::nullopt, c.value, 10);
    EXPECT_EQ(AlertRuleEdits::steppedValue(rule, c.steps), c.stepped) << rawValue(c.stat) << " " << c.value;
  }
  const AlertRule disk = AlertRule::make(uuid(1), Stat::diskFree, std::nullopt, std::nullopt, 20, 10);
  EXPECT_EQ(AlertRuleEdits::typedValue(disk, 0), 1);
  EXPECT_EQ(AlertRuleEdits::typedValue(disk, 99999), 2000);
  EXPECT_EQ(AlertRuleEdits::typedValue(disk, 37), 37) << "typed numbers are not snapped to the step";

  // Seconds run from 5 to 3600 in steps of 5, so 3598 and one step stops at 3600 instead of 3603.
  EXPECT_EQ(AlertRuleEdits::typedSeconds(0), 5);
  EXPECT_EQ(AlertRuleEdits::typedSeconds(99999), 3600);
  EXPECT_EQ(AlertRuleEdits::steppedSeconds(10, 1), 15);
  EXPECT_EQ(AlertRuleEdits::steppedSeconds(5, -1), 5);
  EXPECT_EQ(AlertRuleEdits::steppedSeconds(3598, 1), 3600);
}

TEST(AlertRuleEdits, ValueRowsExplainTheirStat) {
  const std::pair<Stat, std::string_view> lines[] = {
      {Stat::cpuLoad, "Average over every core."},
      {Stat::appCPU, "100% is one full core."},
      {Stat::memoryPressure, "The same number the dropdown shows."},
      {Stat::swapUsed, "Memory written out to the disk."},
      {Stat::diskFree, "Free space on the startup disk."}};
  for (const auto& [stat, line] : lines) EXPECT_EQ(AlertRuleEdits::valueSubtitle(stat), line);
}

// Makes count apps in all, "Busy" and then "App 1" to "App count-1". "Busy" is in the busiest list
// as well as among all apps, so a picker that listed it from both would show one row too many.
ProcessStats apps(int count) {
  ProcessStats stats;
  stats.topByCPU.push_back({.pid = 1, .name = "Busy", .bundleID = "org.example.busy"});
  std::vector<AlertApp> all{{"Busy", "org.example.busy"}};
  for (int i = 1; i < count; ++i) all.push_back({"App " + std::to_string(i), std::nullopt});
  stats.allApps = all;
  return stats;
}

// Watches app CPU, the stat that needs an app. Without an argument the rule has no app chosen yet.
AlertRule appRule(std::optional<AlertApp> app = std::nullopt) {
  return AlertRule::make(uuid(1), Stat::appCPU, std::move(app), std::nullopt, std::nullopt, 10);
}

std::vector<std::string> names(const AlertAppPicker& picker) {
  std::vector<std::string> list;
  for (const auto& choice : picker.shown) list.push_back(choice.app.name);
  return list;
}

TEST(AlertAppPicker, SearchFieldFromTwelveAppsAndTheLinesInsteadOfAList) {
  // Eleven apps and twelve sit on either side of the number from which the search field shows.
  EXPECT_FALSE(AlertAppPicker(apps(11), appRule(), "").showsSearch);
  const AlertAppPicker twelve(apps(12), appRule(), "");
  EXPECT_TRUE(twelve.showsSearch);
  EXPECT_EQ(twelve.shown.size(), 12u);
  EXPECT_FALSE(twelve.message);

  EXPECT_EQ(AlertAppPicker(apps(12), appRule(), "  \t ").shown.size(), 12u) << "blank search lists every app";
  // Letter case is ignored, and a match need not be the whole name: "app 1" also finds App 10 and
  // App 11.
  EXPECT_EQ(names(AlertAppPicker(apps(12), appRule(), "app 1")),
            (std::vector<std::string>{"App 1", "App 10", "App 11"}));
  const AlertAppPicker none(apps(12), appRule(), "zzz");
  EXPECT_TRUE(none.shown.empty());
  EXPECT_EQ(none.message, "No app matches.");
  EXPECT_TRUE(none.showsSearch) << "the field stays while nothing matches";

  // No stats at all means that the list has not arrived, so the message asks to wait instead of
  // saying that nothing matches.
  const AlertAppPicker waiting(std::nullopt, appRule(), "");
  EXPECT_EQ(waiting.message, "Waiting for the list of apps.");
  EXPECT_FALSE(waiting.showsSearch);
}

TEST(AlertAppPicker, TheRulesAppStaysListedAndSelectedWhenItStoppedRunning) {
  const AlertApp gone{"Gone", "org.example.gone"};
  // Even before the list arrives, the rule's own app makes up one row. With a row to show, the
  // waiting message goes away.
  const AlertAppPicker alone(std::nullopt, appRule(gone), "");
  ASSERT_EQ(alone.shown.size(), 1u);
  EXPECT_TRUE(alone.shown[0].isSelected);
  EXPECT_FALSE(alone.message);

  // An app that is running is marked where it stands, neither moved to the top nor listed a second
  // time.
  const AlertAppPicker listed(apps(3), appRule(AlertApp{"App 2", std::nullopt}), "");
  EXPECT_EQ(names(listed), (std::vector<std::string>{"Busy", "App 1", "App 2"}));
  std::vector<bool> selected;
  for (const auto& choice : listed.shown) selected.push_back(choice.isSelected);
  EXPECT_EQ(selected, (std::vector<bool>{false, false, true}));
}

TEST(AlertAppPicker, ControlIdsStayDistinctAndDoNotChangeWhileSearching) {
  const std::string prefix = AlertRuleEdits::prefix(uuid(1));
  // An app named like another's bundle id, and two apps of one name told apart by their ids.
  ProcessStats stats;
  // An id ends in the bundle id, or in the name when there is none. The second app's name equals
  // the first one's bundle id, so the two would clash and the later gets "#2".
  stats.allApps = std::vector<AlertApp>{{"Editor", "org.example.editor"},
                                        {"org.example.editor", std::nullopt},
                                        {"Editor", "org.other.editor"},
                                        {"Editor", std::nullopt}};
  const AlertAppPicker picker(stats, appRule(), "");
  std::vector<std::string> ids;
  for (const auto& choice : picker.shown) ids.push_back(choice.id);
  EXPECT_EQ(ids, (std::vector<std::string>{prefix + ".app.org.example.editor", prefix + ".app.org.example.editor#2",
                                           prefix + ".app.org.other.editor", prefix + ".app.Editor"}));
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());

  // The search looks at names and not at bundle ids, so only the app whose name contains "org." is
  // left. It keeps "#2" although the app it clashed with is hidden, which means ids are given
  // before the search narrows the list.
  const AlertAppPicker searched(stats, appRule(), "org.");
  ASSERT_EQ(searched.shown.size(), 1u);
  EXPECT_EQ(searched.shown[0].id, prefix + ".app.org.example.editor#2");
}

// Samples a second apart list the busiest first; the open picker keeps the order it had, adds
// new apps at the end and keeps an app that ended, so no row moves under the pointer.
TEST(AlertAppPicker, RowsKeepTheirPlacesWhileThePickerStaysOpen) {
  const auto sample = [](std::vector<std::string> busiestFirst) {
    ProcessStats stats;
    std::vector<AlertApp> all;
    for (auto& name : busiestFirst) all.push_back({std::move(name), std::nullopt});
    stats.allApps = all;
    return stats;
  };
  const std::string prefix = AlertRuleEdits::prefix(uuid(1));
  // Carries the order from one sample to the next, as an open picker would. It starts empty, so
  // the first sample sets the order.
  std::vector<AlertApp> kept;
  std::vector<std::string> firstIds;
  // In the third sample bash has ended but stays third, and vorbel is added after it. In the
  // fourth, ninja and cc1plus go to the end in the order the sample lists them, although ninja is
  // now the busiest.
  const std::pair<ProcessStats, std::vector<std::string>> steps[] = {
      {sample({"Xvfb", "python3", "bash"}), {"Xvfb", "python3", "bash"}},
      {sample({"bash", "Xvfb", "python3"}), {"Xvfb", "python3", "bash"}},
      {sample({"python3", "vorbel", "Xvfb"}), {"Xvfb", "python3", "bash", "vorbel"}},
      {sample({"ninja", "vorbel", "cc1plus", "Xvfb"}), {"Xvfb", "python3", "bash", "vorbel", "ninja", "cc1plus"}},
  };
  for (const auto& [stats, order] : steps) {
    const AlertAppPicker picker(stats, appRule(), "", kept);
    EXPECT_EQ(names(picker), order);
    std::vector<std::string> ids;
    for (const auto& choice : picker.shown) ids.push_back(choice.id);
    if (firstIds.empty()) firstIds = ids;
    // The three-iterator form reads as many ids as firstIds holds, so it relies on rows never
    // leaving while the picker is open.
    EXPECT_TRUE(std::equal(firstIds.begin(), firstIds.end(), ids.begin())) << "an app keeps its control id";
    // Updated only after the picker above was built from the older order; doing it first would
    // hide whether the picker itself places new apps at the end.
    kept = AlertAppPicker::inKeptOrder(kept, AlertRule::appChoices(stats, std::nullopt));
  }
  EXPECT_EQ(names(AlertAppPicker(sample({"bash", "Xvfb"}), appRule(), "", {})), (std::vector<std::string>{"bash", "Xvfb"}))
      << "with nothing kept, the newest sample's order";
}

TEST(LayoutRenaming, CommitRenamesOnceAndEscapeRenamesNothing) {
  FloatingPanelLayouts layouts = FloatingPanelLayouts::defaultLayouts();
  layouts.add({}, "Mine", "mine");
  // commit only hands back the id and the new name, if there is one; the caller changes the
  // layouts. An empty result means there is nothing to rename.
  const auto apply = [&](LayoutRenaming& renaming) {
    if (const auto rename = renaming.commit()) layouts.rename(rename->id, rename->name);
  };

  LayoutRenaming renaming;
  apply(renaming);  // nothing being edited
  EXPECT_EQ(layouts.active().name, "Mine");

  renaming.start(layouts.active());
  EXPECT_EQ(renaming.draft, "Mine");
  // Spaces around the name are trimmed on commit, and the commit also ends the editing.
  renaming.draft = "  Work  ";
  apply(renaming);
  EXPECT_EQ(layouts.active().name, "Work");
  EXPECT_FALSE(renaming.isEditing());

  renaming.start(layouts.active());
  renaming.draft = "Play";
  // Tells whether there was an edit to give up. It has to clear the edit, because a field that
  // loses focus commits afterwards and would otherwise save "Play". The second cancel finds
  // nothing and returns false.
  EXPECT_TRUE(renaming.cancel());
  apply(renaming);  // the field losing focus after Escape
  EXPECT_EQ(layouts.active().name, "Work");
  EXPECT_FALSE(renaming.cancel());

  renaming.start(layouts.active());
  renaming.draft = "   ";
  apply(renaming);
  EXPECT_EQ(layouts.active().name, "Work") << "a blank name changes nothing";
}

}  // namespace
}  // namespace vorbel
