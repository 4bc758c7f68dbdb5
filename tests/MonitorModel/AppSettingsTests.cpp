/*
 * Exercises AppSettings over a DefaultsStore kept in a temporary folder, so the launch-time reads,
 * the moves from older keys and the saved forms are checked against a real file. A test seeds the
 * store first and builds the settings afterwards, because defaults, migrations and first-run
 * layouts are worked out during construction. Results are then read twice: from the settings in
 * memory, and from a second store opened on the same file. The temperature unit is also held
 * process-wide, outside the fixture, so tests that touch it set it explicitly.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <functional>

#include "MonitorModel/AppSettings.h"
#include "Platform/Base/Log.h"
#include "Platform/Base/TempFolder.h"
#include "ZidedezUzar/Snapshot/AppIdentity.h"

namespace vorbel {
namespace {

using testing::TempFolder;
using Keys = AppSettings::Keys;
using Value = DefaultsStore::Value;
using W = FloatingPanelWarning;

class AppSettingsTest : public ::testing::Test {
 protected:
  // Created on first use and then kept, so values seeded before make() and write hooks installed
  // early belong to the same store the settings use.
  DefaultsStore& store() {
    if (!store_) store_.emplace(std::string(AppIdentity::bundleID), temp.path());
    return *store_;
  }
  // Settings over the store as it stands, with the launch arguments and locale given.
  AppSettings& make(std::vector<std::string> arguments = {"/usr/bin/vorbel"},
                    std::string locale = "en_US") {
    // A second make() destroys the earlier settings and builds new ones in their place, which
    // stands for a relaunch over the same store. Don't go on using a reference from an earlier
    // call as if it were the old object.
    settings_.emplace(store(), arguments, locale);
    return *settings_;
  }
  // The store as a fresh process would read it from the file.
  DefaultsStore reopened() { return DefaultsStore(std::string(AppIdentity::bundleID), temp.path()); }

  // The order matters: members are destroyed in reverse, so the settings go before the store they
  // were built over, and the store before its folder.
  TempFolder temp;
  std::optional<DefaultsStore> store_;
  std::optional<AppSettings> settings_;
};

TEST_F(AppSettingsTest, AFirstRunReadsEveryDefaultAndWritesOnlyTheLayouts) {
  // In one write: each one is a file replaced and flushed to the disk before the first picture.
  int writes = 0;
  // Installed before make() so that the writes made while the settings are constructed are
  // counted. The hook passes the bytes on to the real write, so the file can still be reopened
  // below.
  store().setWriteCallForTesting([&writes](int fd, const void* data, std::size_t size) {
    ++writes;
    return ::write(fd, data, size);
  });
  const AppSettings& settings = make();
  // Both layouts and the first-run flag reach the file together. Saving them key by key would
  // raise this count.
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(settings.dataSource(), DataSource::real);
  EXPECT_EQ(settings.menuBarLabels(), MenuBarLabels::icons);
  EXPECT_EQ(settings.menuBarLayout(), MenuBarLayout::defaultLayout());
  EXPECT_EQ(settings.floatingPanelLayouts(), FloatingPanelLayouts::defaultLayouts());
  EXPECT_TRUE(settings.floatingPanelFirstRunPending());
  // Nothing is stored, so the unit comes from the fixture's en_US locale.
  EXPECT_EQ(settings.temperatureUnit(), TemperatureUnit::fahrenheit);
  EXPECT_TRUE(settings.alertsHotChip());
  EXPECT_TRUE(settings.alertsMemoryPressure());
  EXPECT_EQ(settings.alertsPanelWarnings(),
            (std::set<W>{W::swapOnLowDisk, W::lowDisk, W::diskFilling, W::swapGrowing,
                         W::nearGPULimit}));
  EXPECT_TRUE(settings.alertRules().empty());
  EXPECT_TRUE(settings.alertsSleepCutShort());
  EXPECT_EQ(settings.alertsLocalAI(),
            (std::set<LocalAIAlert>{LocalAIAlert::memoryTight, LocalAIAlert::slowedByHeat}));
  EXPECT_TRUE(settings.alertsMemoryGrowth());
  EXPECT_TRUE(settings.watchesOllama());
  EXPECT_TRUE(settings.sharesUsage());
  EXPECT_TRUE(settings.extraRunnerPorts().empty());
  EXPECT_EQ(settings.fitRule(), FitRule());
  EXPECT_EQ(settings.detailChartSize(), DetailChartSize::standard);
  EXPECT_EQ(settings.detailLayout(), DetailLayout::standard());

  // Read from the file, not from the live store, to show what was really saved.
  DefaultsStore file = reopened();
  EXPECT_EQ(file.string(Keys::menuBarLayout), MenuBarLayout::defaultLayout().json());
  EXPECT_EQ(file.string(Keys::floatingPanelLayouts), FloatingPanelLayouts::defaultLayouts().json());
  EXPECT_EQ(file.boolValue(Keys::floatingPanelFirstRunPending), true);
  // Defaults that are merely read stay out of the file. If the unit were saved here, a later
  // change of the system's locale could no longer reach it.
  EXPECT_FALSE(file.object(Keys::alertsHotChip));
  EXPECT_FALSE(file.object(Keys::temperatureUnit));
}

TEST_F(AppSettingsTest, TheTemperatureUnitFollowsTheSystemUntilOneIsStored) {
  // Four launches over one store, each adding a stronger source. The locale gives celsius, then
  // the system's own key overrides the locale.
  EXPECT_EQ(make({}, "de_DE").temperatureUnit(), TemperatureUnit::celsius);
  store().set("AppleTemperatureUnit", "Fahrenheit");
  EXPECT_EQ(make({}, "de_DE").temperatureUnit(), TemperatureUnit::fahrenheit);
  store().set(Keys::temperatureUnit, "kelvin");
  // An unknown unit name counts as nothing stored, so the answer falls through to the system key
  // and not straight to the locale, which would give celsius.
  EXPECT_EQ(make({}, "de_DE").temperatureUnit(), TemperatureUnit::fahrenheit);
  store().set(Keys::temperatureUnit, "celsius");
  // A valid stored unit wins over both the system key, still Fahrenheit, and the en_US locale.
  EXPECT_EQ(make({}, "en_US").temperatureUnit(), TemperatureUnit::celsius);
}

TEST_F(AppSettingsTest, TheLaunchArgumentsChooseTheDataSource) {
  EXPECT_EQ(make({"/usr/bin/vorbel", "-mock"}).dataSource(), DataSource::mock);
}

TEST_F(AppSettingsTest, TheLegacyMenuBarStyleIsMovedOnce) {
  // Must be stored before make(), since the move happens while the settings are built.
  store().set(Keys::menuBarStyle, "numbers");
  EXPECT_EQ(make().menuBarLayout(), MenuBarLayout::migrated("numbers"));
  DefaultsStore file = reopened();
  EXPECT_EQ(file.string(Keys::menuBarLayout), MenuBarLayout::migrated("numbers").json());
  // The old key is removed once its value has been carried over, so a later launch finds only the
  // new layout.
  EXPECT_FALSE(file.object(Keys::menuBarStyle));
}

TEST_F(AppSettingsTest, TheEarlierPanelIsUpgradedWithTheStoredLabelMode) {
  // A saved panel position with no saved layouts is what marks an earlier panel here, and it leads
  // to an upgraded layout instead of the first-run ones.
  store().set(Keys::floatingPanelTopLeft, Value::array({120.0, 640.0}));
  store().set(Keys::labelMode, "text");
  const AppSettings& settings = make();
  // One stored word serves two readers: "text" becomes words for the menu bar and the text label
  // mode for the upgraded panel.
  EXPECT_EQ(settings.menuBarLabels(), MenuBarLabels::words);
  const FloatingPanelLayout& upgraded = settings.floatingPanelLayouts().active();
  EXPECT_EQ(upgraded.name, FloatingPanelLayouts::upgradedLayoutName);
  EXPECT_EQ(upgraded.labels, LabelMode::text);
  // Someone who already had a panel is not treated as new, and the flag is saved as false, not
  // just left out.
  EXPECT_FALSE(settings.floatingPanelFirstRunPending());
  DefaultsStore file = reopened();
  EXPECT_EQ(file.boolValue(Keys::floatingPanelFirstRunPending), false);
  // Unlike the legacy menu bar style, the old position stays in the file after the upgrade.
  EXPECT_TRUE(file.object(Keys::floatingPanelTopLeft));
  EXPECT_EQ(file.string(Keys::floatingPanelLayouts), settings.floatingPanelLayouts().json());
}

TEST_F(AppSettingsTest, StoredLayoutsAreReadAsTheyAreAndNeverRewritten) {
  // Both values are present but unusable as layouts, which is a different case from a missing key.
  store().set(Keys::menuBarLayout, "not a layout");
  store().set(Keys::floatingPanelLayouts, "[]");
  const AppSettings& settings = make();
  EXPECT_EQ(settings.menuBarLayout(), MenuBarLayout::defaultLayout());
  EXPECT_EQ(settings.floatingPanelLayouts(), FloatingPanelLayouts::defaultLayouts());
  // The presence of the layouts key is enough to rule out a first run, even though its content
  // gave only the defaults.
  EXPECT_FALSE(settings.floatingPanelFirstRunPending());
  // The defaults are used in memory only. Writing them back would destroy a value that this build
  // merely could not read.
  EXPECT_EQ(reopened().string(Keys::menuBarLayout), "not a layout");
}

TEST_F(AppSettingsTest, MissingMistypedAndOutOfRangeValuesFallBackToTheirDefaults) {
  using Check = std::function<void(const AppSettings&)>;
  // Rules behind the rows: numbers serve as booleans (0 and 0.0 are false), but the text "no"
  // leaves the default true. The tight mark takes 85 or 85.0, while 87, 100, 82.5, true and "85"
  // give 80. Free space takes 16, but 17 and -1 give 4. Chart size is rounded instead of refused:
  // 123 becomes 120. From the ports 8080, 8188, 8080.0, 70000 and 9000 only 8080 and 9000 remain:
  // 8080.0 repeats the first, 70000 is beyond the port range and 8188 is left out too. Nine ports
  // are cut to eight, and one text entry discards the list.
  const struct {
    std::string_view key;
    Value stored;
    Check check;
  } cases[] = {
      {Keys::alertsHotChip, false, [](auto& s) { EXPECT_FALSE(s.alertsHotChip()); }},
      {Keys::alertsHotChip, "no", [](auto& s) { EXPECT_TRUE(s.alertsHotChip()); }},
      {Keys::sharesUsage, 0, [](auto& s) { EXPECT_FALSE(s.sharesUsage()); }},
      {Keys::watchesOllama, 0.0, [](auto& s) { EXPECT_FALSE(s.watchesOllama()); }},
      {Keys::alertsMemoryGrowth, 2, [](auto& s) { EXPECT_TRUE(s.alertsMemoryGrowth()); }},
      {Keys::alertsPanelWarnings, Value::array({"heat", "lowDisk", "volcano"}),
       [](auto& s) { EXPECT_EQ(s.alertsPanelWarnings(), std::set<W>{W::lowDisk}); }},
      {Keys::alertsPanelWarnings, Value::array(),
       [](auto& s) { EXPECT_TRUE(s.alertsPanelWarnings().empty()); }},
      {Keys::alertsPanelWarnings, Value::array({"lowDisk", 3}),
       [](auto& s) {
         // A single entry that is not text spoils the whole list, so the defaults return. Unknown
         // names are treated more mildly: they are skipped and "lowDisk" is kept. An empty list is
         // a valid choice and stays empty.
         EXPECT_EQ(s.alertsPanelWarnings(), floatingPanelWarningsNotifiedByDefault());
       }},
      {Keys::alertsPanelWarnings, "lowDisk",
       [](auto& s) {
         // A bare string is not taken as a list of one.
         EXPECT_EQ(s.alertsPanelWarnings(), floatingPanelWarningsNotifiedByDefault());
       }},
      {Keys::alertsLocalAI, Value::array({"twoRunners", "heat"}),
       [](auto& s) {
         // "heat" names no local AI alert, so it is skipped while its neighbour is kept.
         EXPECT_EQ(s.alertsLocalAI(), std::set<LocalAIAlert>{LocalAIAlert::twoRunners});
       }},
      {Keys::alertRules, "{", [](auto& s) { EXPECT_TRUE(s.alertRules().empty()); }},
      {Keys::fitTightAbove, 85, [](auto& s) { EXPECT_EQ(s.fitTightAbovePercent(), 85); }},
      {Keys::fitTightAbove, 85.0, [](auto& s) { EXPECT_EQ(s.fitTightAbovePercent(), 85); }},
      {Keys::fitTightAbove, 87, [](auto& s) { EXPECT_EQ(s.fitTightAbovePercent(), 80); }},
      {Keys::fitTightAbove, 100, [](auto& s) { EXPECT_EQ(s.fitTightAbovePercent(), 80); }},
      {Keys::fitTightAbove, 82.5, [](auto& s) { EXPECT_EQ(s.fitTightAbovePercent(), 80); }},
      {Keys::fitTightAbove, true, [](auto& s) { EXPECT_EQ(s.fitTightAbovePercent(), 80); }},
      {Keys::fitTightAbove, "85", [](auto& s) { EXPECT_EQ(s.fitTightAbovePercent(), 80); }},
      {Keys::fitTightAbove, 1e300, [](auto& s) { EXPECT_EQ(s.fitTightAbovePercent(), 80); }},
      {Keys::fitKeepFree, 16, [](auto& s) { EXPECT_EQ(s.fitKeepFreeGB(), 16); }},
      {Keys::fitKeepFree, 17, [](auto& s) { EXPECT_EQ(s.fitKeepFreeGB(), 4); }},
      {Keys::fitKeepFree, -1, [](auto& s) { EXPECT_EQ(s.fitKeepFreeGB(), 4); }},
      {Keys::extraRunnerPorts, Value::array({8080, "8081"}),
       [](auto& s) { EXPECT_TRUE(s.extraRunnerPorts().empty()); }},
      {Keys::extraRunnerPorts, Value::array({8080, 8188, 8080.0, 70000, 9000}),
       [](auto& s) { EXPECT_EQ(s.extraRunnerPorts(), (std::vector<std::int64_t>{8080, 9000})); }},
      {Keys::extraRunnerPorts, Value::array({1, 2, 3, 4, 5, 6, 7, 8, 9}),
       [](auto& s) { EXPECT_EQ(s.extraRunnerPorts().size(), 8u); }},
      {Keys::extraRunnerPorts, "8080", [](auto& s) { EXPECT_TRUE(s.extraRunnerPorts().empty()); }},
      {Keys::detailChartSize, 123, [](auto& s) { EXPECT_EQ(s.detailChartSize().percent(), 120); }},
      {Keys::detailChartSize, Value::object(),
       [](auto& s) { EXPECT_EQ(s.detailChartSize(), DetailChartSize::standard); }},
      {Keys::detailLayout, 7, [](auto& s) { EXPECT_EQ(s.detailLayout(), DetailLayout::standard()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.stored.dump());
    // A new folder for each row, so a value stored by one row can't influence the next.
    TempFolder folder;
    DefaultsStore defaults(std::string(AppIdentity::bundleID), folder.path());
    defaults.set(c.key, c.stored);
    const AppSettings settings(defaults, {}, "en_US");
    c.check(settings);
    // Checked after the settings are built and read, so a rejected value such as 87 must still be
    // in the store, not its replacement 80.
    EXPECT_EQ(defaults.object(c.key), c.stored) << "reading never rewrites a value";
  }
}

TEST_F(AppSettingsTest, EverySetWritesTheKeyInItsStoredForm) {
  AppSettings& settings = make();
  const AlertRule rule = AlertRule::make(*Uuid::fromString("00000000-0000-4000-8000-000000000001"),
                                         AlertRule::Stat::cpuLoad, std::nullopt, std::nullopt,
                                         std::nullopt, 10);
  // One tile is hidden so that the saved layout differs from the standard one. With the standard
  // layout, the check on reading it back would pass even if nothing had been saved.
  DetailLayout narrowed = DetailLayout::standard();
  narrowed.hide(DetailTileID::cpuLoad);

  settings.setMenuBarLabels(MenuBarLabels::words);
  // Given out of order on purpose for the check below: the file holds the names as diskFilling,
  // lowDisk, swapGrowing.
  settings.setAlertsPanelWarnings({W::swapGrowing, W::lowDisk, W::diskFilling});
  settings.setAlertsLocalAI({LocalAIAlert::twoRunners, LocalAIAlert::memoryTight});
  settings.setAlertRules({rule});
  settings.setAlertsMemoryGrowth(false);
  settings.setExtraRunnerPorts({9000, 8188});
  settings.setFitTightAbovePercent(87);
  settings.setFitKeepFreeGB(40);
  settings.setDetailChartSize(DetailChartSize(140));
  settings.setDetailLayout(narrowed);
  settings.setTemperatureUnit(TemperatureUnit::celsius);

  DefaultsStore file = reopened();
  // Saved as "words", although the older "text" is also read as the same menu bar choice.
  EXPECT_EQ(file.string(Keys::labelMode), "words");
  // Compared as an array, so the order of the names is part of the stored form.
  EXPECT_EQ(file.object(Keys::alertsPanelWarnings),
            Value::array({"diskFilling", "lowDisk", "swapGrowing"}));
  EXPECT_EQ(file.object(Keys::alertsLocalAI), Value::array({"memoryTight", "twoRunners"}));
  EXPECT_EQ(file.string(Keys::alertRules), AlertRule::json({rule}));
  EXPECT_EQ(file.boolValue(Keys::alertsMemoryGrowth), false);
  // 8188 is saved as given. It is dropped only when the list is read by new settings, as the last
  // check of this test shows.
  EXPECT_EQ(file.object(Keys::extraRunnerPorts), Value::array({9000, 8188}));
  EXPECT_EQ(file.integer(Keys::fitTightAbove), 87);
  EXPECT_EQ(file.integer(Keys::fitKeepFree), 40);
  EXPECT_EQ(file.integer(Keys::detailChartSize), 140);
  EXPECT_EQ(file.object(Keys::detailLayout), narrowed.saved());
  EXPECT_EQ(file.string(Keys::temperatureUnit), "celsius");
  // Setting the unit also changes the process-wide one, which lives on after these settings, so
  // the next line puts it back to fahrenheit.
  EXPECT_EQ(currentTemperatureUnit(), TemperatureUnit::celsius);
  setCurrentTemperatureUnit(TemperatureUnit::fahrenheit);

  // Setters store what they are given; the fit rule applies the bounds.
  EXPECT_EQ(settings.fitTightAbovePercent(), 87);
  // 87 and 40 are both outside the accepted values, so each is replaced by its default, 80 and 4,
  // while the plain getter above still returns 87.
  EXPECT_EQ(settings.fitRule(), FitRule(80, 4));

  // Built from the reopened store, so these values have made the full trip through the file and
  // its reading rules.
  const AppSettings again(file, {}, "en_US");
  EXPECT_EQ(again.alertRules(), std::vector<AlertRule>{rule});
  EXPECT_EQ(again.detailLayout(), narrowed);
  EXPECT_EQ(again.extraRunnerPorts(), std::vector<std::int64_t>{9000});
}

TEST_F(AppSettingsTest, FollowersHearOfRealChangesButEverySetIsWritten) {
  AppSettings& settings = make();
  int writes = 0;
  // Installed after make(), so the first-run write is not part of the counts below.
  store().setWriteCallForTesting([&writes](int fd, const void* data, std::size_t size) {
    ++writes;
    return ::write(fd, data, size);
  });
  int notices = 0;
  auto follow = [&] {
    // The first block marks which property is followed by reading it. The second runs when that
    // property changes.
    withObservationTracking([&] { (void)settings.alertsHotChip(); }, [&] { ++notices; });
  };

  follow();
  // True is already the default, so followers have nothing to hear. The key was not in the file
  // yet, though, and the explicit choice has to be saved, hence one write.
  settings.setAlertsHotChip(true);
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(reopened().boolValue(Keys::alertsHotChip), true);
  // A real change this time: one notice, and a second write.
  settings.setAlertsHotChip(false);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(writes, 2);

  // The process-wide unit is set on every set, changed or not.
  setCurrentTemperatureUnit(TemperatureUnit::celsius);
  // Fahrenheit is already these settings' value under en_US, so only the process-wide unit
  // differs. Skipping equal values before updating it would leave celsius in force.
  settings.setTemperatureUnit(TemperatureUnit::fahrenheit);
  EXPECT_EQ(currentTemperatureUnit(), TemperatureUnit::fahrenheit);
}

TEST_F(AppSettingsTest, InPlaceChangesAlwaysTellFollowersAndWriteTheKey) {
  AppSettings& settings = make();
  int notices = 0;
  withObservationTracking([&] { (void)settings.floatingPanelLayouts(); }, [&] { ++notices; });
  // The edit runs on the held layouts through a function, not by handing over a new value as the
  // other setters do.
  settings.changeFloatingPanelLayouts([](FloatingPanelLayouts& layouts) { layouts.select("general"); });
  EXPECT_EQ(notices, 1);
  settings.changeFloatingPanelLayouts([](FloatingPanelLayouts& layouts) { layouts.setLabels(LabelMode::icons); });
  // The saved text must match the layouts after both edits, so this covers the selection as well
  // as the labels.
  EXPECT_EQ(reopened().string(Keys::floatingPanelLayouts), settings.floatingPanelLayouts().json());
}

// Two copies of the app on one settings file (two sessions of one user): what the other copy
// saves is taken in when the file changes, followers hear of it, and the next edit of a whole
// list builds on it instead of writing the launch-time list back.
TEST_F(AppSettingsTest, WhatAnotherCopySavesIsTakenInAndBuiltOn) {
  AppSettings& settings = make();
  // Opened after make() has saved the first-run layouts, so both copies start from the same list.
  DefaultsStore otherStore = reopened();
  AppSettings other(otherStore, {"/usr/bin/vorbel"}, "en_US");
  other.changeFloatingPanelLayouts([](FloatingPanelLayouts& layouts) { layouts.addBlank("Builds", "builds"); });
  // The default five without swapOnLowDisk, so the two copies now disagree until the change is
  // taken in.
  other.setAlertsPanelWarnings({W::lowDisk, W::diskFilling, W::swapGrowing, W::nearGPULimit});
  other.setTemperatureUnit(TemperatureUnit::celsius);
  // Both copies live in one process here, so the other copy's set has already turned the shared
  // unit to celsius. Putting it back lets the later check show that taking in the file sets it.
  setCurrentTemperatureUnit(TemperatureUnit::fahrenheit);
  int notices = 0;
  withObservationTracking([&] { (void)settings.floatingPanelLayouts(); }, [&] { ++notices; });

  // Rereads the file and updates the values held in memory. Without it, the edits below would
  // start from the list loaded at launch.
  settings.takeInChangesOnDisk();
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(settings.floatingPanelLayouts(), other.floatingPanelLayouts());
  EXPECT_EQ(settings.temperatureUnit(), TemperatureUnit::celsius);
  EXPECT_EQ(currentTemperatureUnit(), TemperatureUnit::celsius);

  // The edit that could lose data: the whole list is saved again, so "builds" survives only if it
  // was taken in first.
  settings.changeFloatingPanelLayouts([](FloatingPanelLayouts& layouts) { layouts.select("general"); });
  settings.setAlertsPanelWarnings({W::diskFilling, W::swapGrowing, W::nearGPULimit});
  DefaultsStore file = reopened();
  const AppSettings saved(file, {}, "en_US");
  // Both edits are present: the other copy's new layout and this copy's selection.
  EXPECT_NE(saved.floatingPanelLayouts().layout("builds"), nullptr);
  EXPECT_EQ(saved.floatingPanelLayouts().activeID(), "general");
  EXPECT_EQ(saved.alertsPanelWarnings(), (std::set<W>{W::diskFilling, W::swapGrowing, W::nearGPULimit}));
}

TEST_F(AppSettingsTest, AFailedWriteIsLoggedAndLeavesTheFileWhole) {
  AppSettings& settings = make();
  settings.setAlertsHotChip(false);
  // Taken after false has been saved, so the file holds a known good state that differs from the
  // one about to fail.
  const std::string before = testing::readBytes(store().filePath());
  // Fails late instead of at once. Pieces of 16 bytes or more are half written, so a caller that
  // carries on with the rest of 100 bytes writes 50, 25 and 12, then gets a full disk for the last
  // 13.
  store().setWriteCallForTesting([](int fd, const void* data, std::size_t size) -> ssize_t {
    if (size < 16) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, data, size / 2);
  });
  // Must exist before the failing set in order to catch its message.
  LogCapture log;
  settings.setAlertsHotChip(true);
  // The choice still holds in memory for this run, although it was not saved.
  EXPECT_TRUE(settings.alertsHotChip());
  EXPECT_TRUE(log.contains("defaults", "Could not save"));
  // Compared byte for byte: the partly written data must not have reached the settings file
  // itself.
  EXPECT_EQ(testing::readBytes(store().filePath()), before);
}

TEST_F(AppSettingsTest, TheLegacyDomainIsCopiedOnlyIntoAnEmptyDomain) {
  // Shares the folder with the current domain. The bundle id is what keeps the two apart.
  DefaultsStore legacy(std::string(AppIdentity::legacyBundleID), temp.path());
  legacy.set(Keys::alertsHotChip, false);
  store().set(Keys::watchesOllama, false);
  // One key of any kind in the current domain is enough to refuse the copy, even though that key
  // is not the one the legacy domain holds.
  EXPECT_FALSE(AppSettings::migrateDefaults(store(), AppIdentity::legacyBundleID));
  EXPECT_FALSE(store().object(Keys::alertsHotChip));

  TempFolder fresh;
  DefaultsStore oldDomain(std::string(AppIdentity::legacyBundleID), fresh.path());
  oldDomain.set(Keys::alertsHotChip, false);
  DefaultsStore current(std::string(AppIdentity::bundleID), fresh.path());
  // Has to run before settings are built over the new domain: their first-run layouts would make
  // it non-empty and the copy would be refused.
  EXPECT_TRUE(AppSettings::migrateDefaults(current, AppIdentity::legacyBundleID));
  // False is not the default, so it can only have come from the legacy domain.
  EXPECT_FALSE(AppSettings(current, {}, "en_US").alertsHotChip());
  // The legacy domain is copied, not emptied, so its value can still be read there.
  EXPECT_EQ(DefaultsStore(std::string(AppIdentity::legacyBundleID), fresh.path())
                .boolValue(Keys::alertsHotChip),
            false);
}

}  // namespace
}  // namespace vorbel
