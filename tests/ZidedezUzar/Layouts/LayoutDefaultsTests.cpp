/*
 * Checks how layouts and label modes are read from and written to the defaults store, including
 * values left under older keys. Loading is not a pure read: it can migrate an old key, write the
 * result back and set the first-run flag, so the tests inspect the store after a load as well as
 * the returned value. Round trips go through a second store on the same folder, which shows that
 * the data reached the file.
 */
#include <gtest/gtest.h>

#include "Platform/Base/DefaultsStore.h"
#include "Platform/Base/Json.h"
#include "Platform/Base/TempFolder.h"
#include "ZidedezUzar/Layouts/LayoutDefaults.h"

namespace vorbel {
namespace {

using nlohmann::json;
using testing::TempFolder;

class LayoutDefaultsTest : public ::testing::Test {
 protected:
  // Must stay above store: members are built in declaration order, and the initializer of store
  // calls folder.path().
  TempFolder folder;
  DefaultsStore store{"com.kelmora.vorbel", folder.path()};

  // What a fresh store reading the same file sees.
  DefaultsStore reopened() { return DefaultsStore("com.kelmora.vorbel", folder.path()); }
};

TEST_F(LayoutDefaultsTest, MenuBarLayoutMigratesTheOlderStyleOnce) {
  store.set("menuBarStyle", "numbers");
  const MenuBarLayout layout = loadMenuBarLayout(store);
  EXPECT_EQ(layout, MenuBarLayout::preset(MenuBarStyle::numbers));
  // Loading has already saved the migrated layout and removed the old key, so a later load does
  // not migrate the style a second time.
  EXPECT_EQ(store.string("menuBarLayout"), layout.json());
  EXPECT_EQ(store.object("menuBarStyle"), std::nullopt);

  const MenuBarLayout edited = layout.setting(MenuBarItem::fans, true);
  saveMenuBarLayout(store, edited);
  DefaultsStore again = reopened();
  EXPECT_EQ(loadMenuBarLayout(again), edited);

  // The old style key is gone by now, so this migration yields the default layout and not the
  // numbers preset.
  store.set("menuBarLayout", 5);  // not text: migrated again from nothing
  EXPECT_EQ(loadMenuBarLayout(store), MenuBarLayout::defaultLayout());
}

TEST_F(LayoutDefaultsTest, Labels) {
  EXPECT_EQ(loadMenuBarLabels(store), MenuBarLabels::icons);
  // An older spelling that still reads as words.
  store.set("labelMode", "text");
  EXPECT_EQ(loadMenuBarLabels(store), MenuBarLabels::words);
  saveMenuBarLabels(store, MenuBarLabels::icons);
  EXPECT_EQ(store.string("labelMode"), "icons");
}

TEST_F(LayoutDefaultsTest, DetailLayoutAndChartSizeAreStoredAsValues) {
  DetailLayout layout = DetailLayout::standard();
  layout.hide(DetailTileID::network);
  saveDetailLayout(store, layout);
  saveDetailChartSize(store, DetailChartSize(130));
  DefaultsStore again = reopened();
  ASSERT_TRUE(again.array("detailLayout"));
  EXPECT_EQ(again.integer("detailChartSize"), 130);
  EXPECT_EQ(loadDetailLayout(again), layout);
  EXPECT_EQ(loadDetailChartSize(again), DetailChartSize(130));

  // Numeric text is accepted with blanks around it, and 87.5 is rounded to 90. The huge number
  // below ends at the upper bound of 200 and does not overflow.
  store.set("detailChartSize", " 87.5\t");
  EXPECT_EQ(loadDetailChartSize(store).percent(), 90);
  store.set("detailChartSize", 1e300);
  EXPECT_EQ(loadDetailChartSize(store).percent(), 200);
  // Text where an array is expected is not parsed; the standard layout is used.
  store.set("detailLayout", "cpuLoad,gpuLoad");
  EXPECT_EQ(loadDetailLayout(store), DetailLayout::standard());
  store.remove("detailChartSize");
  EXPECT_EQ(loadDetailChartSize(store), DetailChartSize::standard);
}

TEST_F(LayoutDefaultsTest, FloatingPanelLayoutsForANewUser) {
  // With no earlier panel keys in the store, the defaults are saved at once and the first run is
  // marked as pending.
  const FloatingPanelLayouts layouts = loadFloatingPanelLayouts(store, "new-id");
  EXPECT_EQ(layouts, FloatingPanelLayouts::defaultLayouts());
  EXPECT_EQ(store.boolValue("floatingPanelFirstRunPending"), true);
  EXPECT_EQ(store.string("floatingPanelLayouts"), layouts.json());
}

TEST_F(LayoutDefaultsTest, FloatingPanelLayoutsUpgradeTheFormerPanel) {
  // A saved panel position marks someone who used the former panel: the layout takes the given ID,
  // keeps the label mode and skips the first run.
  store.set("floatingPanelTopLeft", json::array({10, 20}));
  store.set("labelMode", "icons");
  const FloatingPanelLayouts layouts = loadFloatingPanelLayouts(store, "new-id");
  EXPECT_EQ(layouts.activeID(), "new-id");
  EXPECT_EQ(layouts.active().labels, LabelMode::icons);
  EXPECT_EQ(store.boolValue("floatingPanelFirstRunPending"), false);

  FloatingPanelLayouts edited = layouts;
  edited.addBlank("Second", "second");
  saveFloatingPanelLayouts(store, edited);
  DefaultsStore again = reopened();
  // Saved layouts exist now, so the ID passed in has no effect.
  EXPECT_EQ(loadFloatingPanelLayouts(again, "unused"), edited);

  // A different store name in the same folder starts without the layouts saved above, so the
  // upgrade path runs again.
  DefaultsStore other("other", folder.path());
  other.set("floatingPanelTopLeft", json::array({10, 20}));
  other.set("labelMode", "words");  // the menu bar's value: no panel mode
  EXPECT_EQ(loadFloatingPanelLayouts(other, "id").active().labels, LabelMode::both);
}

}  // namespace
}  // namespace vorbel
