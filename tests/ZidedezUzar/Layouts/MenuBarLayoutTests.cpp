/*
 * Checks the ordered list of menu bar entries and the edits that produce new lists from it. The
 * constructor normalises whatever it is given, so a layout holds all 23 items once, and hiding an
 * item changes a flag without removing the entry. Edits return a changed copy, which lets the
 * tests compare each result with the untouched original. The last tests cover the saved JSON text
 * and the saved label mode, where unusable input falls back to a default.
 */
#include <gtest/gtest.h>

#include "ZidedezUzar/Layouts/MenuBarLabels.h"
#include "ZidedezUzar/Layouts/MenuBarLayout.h"

namespace vorbel {
namespace {

using Item = MenuBarItem;
using enum MenuBarForm;

std::vector<Item> order(const std::vector<MenuBarEntry>& entries) {
  std::vector<Item> items;
  for (const auto& e : entries) items.push_back(e.item);
  return items;
}

// The count must not exceed the number of entries, because the end iterator is computed without a
// check.
std::vector<Item> firstItems(const MenuBarLayout& layout, std::size_t count) {
  const auto items = order(layout.entries());
  return {items.begin(), items.begin() + static_cast<long>(count)};
}

// Everything after the first `count` entries, which an edit of the first ones must not touch.
std::vector<MenuBarEntry> rest(const MenuBarLayout& layout, std::size_t count) {
  return {layout.entries().begin() + static_cast<long>(count), layout.entries().end()};
}

TEST(MenuBarLayoutTest, NormalisationKeepsEveryItemOnceInASupportedForm) {
  const MenuBarLayout empty;
  ASSERT_EQ(empty.entries().size(), 23u);
  const auto all = allCases<Item>();
  EXPECT_EQ(order(empty.entries()), std::vector<Item>(all.begin(), all.end()));
  for (const auto& e : empty.entries()) {
    // A layout built from nothing is complete but entirely hidden, which is why it differs from
    // the default layout.
    EXPECT_FALSE(e.isShown);
    EXPECT_EQ(e.form, defaultForm(e.item));
  }
  EXPECT_NE(empty, MenuBarLayout::defaultLayout());

  // The first cpuLoad entry wins over its repeat. Unsupported forms are replaced, networkDown by
  // number and everyCore by bar, without losing position or visibility, and the items not named
  // follow until there are 23.
  const MenuBarLayout repeated({{Item::cpuLoad, bar, true}, {Item::cpuLoad, number, false},
                                {Item::networkDown, bar, true}, {Item::everyCore, number, true}});
  EXPECT_EQ(repeated.entries()[0], (MenuBarEntry{Item::cpuLoad, bar, true}));
  EXPECT_EQ(repeated.entries()[1], (MenuBarEntry{Item::networkDown, number, true}));
  EXPECT_EQ(repeated.entries()[2], (MenuBarEntry{Item::everyCore, bar, true}));
  EXPECT_EQ(repeated.entries().size(), 23u);
}

TEST(MenuBarLayoutTest, DefaultPresetsAndMigration) {
  const MenuBarLayout layout = MenuBarLayout::defaultLayout();
  EXPECT_EQ(layout.shown(), (std::vector<MenuBarEntry>{{Item::cpuTemp, number, true},
                                                       {Item::cpuLoad, bar, true},
                                                       {Item::memoryPressure, bar, true}}));
  EXPECT_EQ(layout.entries()[3], (MenuBarEntry{Item::gpuLoad, bar, false}));
  EXPECT_EQ(layout.entries()[4].item, Item::gpuTemp);
  EXPECT_EQ(layout.entries().back().item, Item::tokensPerSecond);

  EXPECT_EQ(MenuBarLayout::migrated(std::nullopt), layout);
  // The style name is case-sensitive, so this falls back to the default layout and not to the bars
  // preset.
  EXPECT_EQ(MenuBarLayout::migrated("Bars"), layout);
  EXPECT_EQ(MenuBarLayout::migrated("bars"), MenuBarLayout::preset(MenuBarStyle::bars));
  const MenuBarLayout numbers = MenuBarLayout::migrated("numbers");
  EXPECT_EQ(numbers.shown(), (std::vector<MenuBarEntry>{{Item::cpuTemp, number, true},
                                                        {Item::cpuLoad, number, true},
                                                        {Item::memoryPressure, number, true}}));
  // The numbers style also reaches the hidden gpuLoad, so it appears as a number when someone
  // shows it later.
  EXPECT_EQ(numbers.entries()[3], (MenuBarEntry{Item::gpuLoad, number, false}));
  EXPECT_EQ(order(MenuBarLayout::preset(MenuBarStyle::bars).shown()),
            (std::vector<Item>{Item::cpuTemp, Item::cpuLoad, Item::gpuLoad, Item::memoryPressure}));
}

TEST(MenuBarLayoutTest, SettingShownAndForm) {
  const MenuBarLayout layout = MenuBarLayout::defaultLayout();
  // An unsupported form leaves the layout as it was.
  EXPECT_EQ(layout.setting(Item::networkDown, bar), layout);
  EXPECT_EQ(layout.setting(Item::cpuLoad, number).entries()[1].form, number);
  // Showing an item does not move it: gpuLoad stays at index 3.
  EXPECT_TRUE(layout.setting(Item::gpuLoad, true).entries()[3].isShown);
  EXPECT_EQ(layout.setting(Item::gpuLoad, true).shown().size(), 4u);
}

TEST(MenuBarLayoutTest, MovesStopAtTheEnds) {
  const MenuBarLayout layout = MenuBarLayout::defaultLayout();
  // An offset past either end is clamped. The smallest int is a useful extreme because negating it
  // would overflow.
  EXPECT_EQ(layout.moving(Item::cpuTemp, -5), layout);
  EXPECT_EQ(layout.moving(Item::cpuLoad, 100).entries().back().item, Item::cpuLoad);
  EXPECT_EQ(layout.moving(Item::cpuLoad, std::numeric_limits<int>::min()).entries().front().item,
            Item::cpuLoad);
  // The item takes over the index of the target. Going down, cpuTemp therefore lands after
  // memoryPressure at index 2; going up, memoryPressure lands before cpuTemp at index 0.
  EXPECT_EQ(firstItems(layout.moving(Item::cpuTemp, Item::memoryPressure), 4),
            (std::vector<Item>{Item::cpuLoad, Item::memoryPressure, Item::cpuTemp, Item::gpuLoad}));
  EXPECT_EQ(rest(layout.moving(Item::cpuTemp, Item::memoryPressure), 4), rest(layout, 4));
  EXPECT_EQ(firstItems(layout.moving(Item::memoryPressure, Item::cpuTemp), 3),
            (std::vector<Item>{Item::memoryPressure, Item::cpuTemp, Item::cpuLoad}));
  EXPECT_EQ(layout.moving(Item::cpuTemp, Item::cpuTemp), layout);

  EXPECT_FALSE(layout.canMove(Item::cpuTemp, -1));
  // canMove does not clamp as moving does: from index 0, an offset of 22 reaches the last of the
  // 23 entries and 23 is refused.
  EXPECT_TRUE(layout.canMove(Item::cpuTemp, 22));
  EXPECT_FALSE(layout.canMove(Item::cpuTemp, 23));
  // Here positions count shown items only. memoryPressure is the third of three, so it can go back
  // two places but not forward one.
  EXPECT_TRUE(layout.canMoveAmongShown(Item::memoryPressure, -2));
  EXPECT_FALSE(layout.canMoveAmongShown(Item::memoryPressure, 1));
  EXPECT_FALSE(layout.canMoveAmongShown(Item::gpuLoad, 0));  // hidden
}

TEST(MenuBarLayoutTest, ShowingAtEndPlacesTheItemAfterTheLastShown) {
  const MenuBarLayout layout = MenuBarLayout::defaultLayout();
  const MenuBarLayout shown = layout.showingAtEnd(Item::gpuTemp);
  // The last shown entry is at index 2, so gpuTemp moves from 4 to 3 and pushes the hidden gpuLoad
  // down to 4. The entries behind them keep their places.
  EXPECT_EQ(firstItems(shown, 5), (std::vector<Item>{Item::cpuTemp, Item::cpuLoad, Item::memoryPressure,
                                                     Item::gpuTemp, Item::gpuLoad}));
  EXPECT_TRUE(shown.entries()[3].isShown);
  EXPECT_FALSE(shown.entries()[4].isShown);
  EXPECT_EQ(rest(shown, 5), rest(layout, 5));
  EXPECT_EQ(layout.showingAtEnd(Item::cpuLoad), layout);

  // With nothing shown there is no entry to follow, so the item goes to the front.
  const MenuBarLayout noneShown;
  EXPECT_EQ(noneShown.showingAtEnd(Item::fans).entries().front(), (MenuBarEntry{Item::fans, number, true}));
}

TEST(MenuBarLayoutTest, MovingAmongShownKeepsInterleavingUnlessSomethingMoves) {
  // Shown: cpuTemp, memoryPressure; gpuLoad hidden between them.
  const MenuBarLayout layout({{Item::cpuTemp, number, true}, {Item::gpuLoad, bar, false},
                              {Item::memoryPressure, bar, true}});
  // None of these three calls moves anything: the offset is 0, the item is already first, or the
  // item is hidden. The hidden gpuLoad must then stay between the two shown items.
  EXPECT_EQ(layout.movingAmongShown(Item::cpuTemp, 0), layout);
  EXPECT_EQ(layout.movingAmongShown(Item::cpuTemp, -1), layout);
  EXPECT_EQ(layout.movingAmongShown(Item::gpuLoad, 1), layout);

  const MenuBarLayout moved = layout.movingAmongShown(Item::cpuTemp, 1);
  // A real move gathers the shown items in front of the hidden ones. Merely moving cpuTemp to
  // index 2 would have left gpuLoad first.
  EXPECT_EQ(firstItems(moved, 3), (std::vector<Item>{Item::memoryPressure, Item::cpuTemp, Item::gpuLoad}));
  EXPECT_EQ(moved.shown().size(), 2u);
}

TEST(MenuBarLayoutTest, WideFromNineShownItems) {
  MenuBarLayout layout;
  // Shows items until exactly eight are visible, the largest count that is not wide.
  // tokensPerSecond must not be among them, or the last check would not add a ninth.
  for (Item item : allCases<Item>()) {
    if (layout.shown().size() == 8) break;
    layout = layout.setting(item, true);
  }
  EXPECT_FALSE(layout.isWide());
  EXPECT_TRUE(layout.setting(Item::tokensPerSecond, true).isWide());
}

TEST(MenuBarLayoutTest, SavedTextRoundTripsAndReadsLeniently) {
  const MenuBarLayout layout = MenuBarLayout::defaultLayout();
  const std::string text = layout.json();
  // The keys are written in alphabetical order, and these 51 characters cover the opening bracket,
  // the first entry and its comma.
  EXPECT_EQ(text.substr(0, 51), R"([{"form":"number","isShown":true,"item":"cpuTemp"},)");
  EXPECT_EQ(MenuBarLayout::fromJson(text), layout);

  const MenuBarLayout edited = layout.setting(Item::fans, true).moving(Item::fans, -20);
  EXPECT_EQ(MenuBarLayout::fromJson(edited.json()), edited);

  // Text without one usable entry gives the default layout, not an all-hidden one. That includes
  // an empty array, an entry lacking isShown, isShown given as text, and an unknown item.
  for (const char* unreadable : {"", "{}", "[]", "[1]", "nonsense", "[{\"item\":\"cpuTemp\",\"form\":\"bar\"}]",
                                 R"([{"item":"cpuTemp","form":"bar","isShown":"true"}])",
                                 R"([{"item":"future","form":"dial","isShown":true}])"}) {
    EXPECT_EQ(MenuBarLayout::fromJson(unreadable), layout) << unreadable;
  }

  // One good entry is enough to keep the saved layout. The extra key is ignored, and the entries
  // with an unknown item or form are dropped, so fans comes back hidden among the filled-in items.
  const MenuBarLayout one = MenuBarLayout::fromJson(
      R"([{"isShown":true,"item":"cpuTemp","form":"bar","extra":1},
          {"item":"fromTheFuture","form":"bar","isShown":true},
          {"item":"fans","form":"dial","isShown":true}])");
  EXPECT_EQ(one.entries().front(), (MenuBarEntry{Item::cpuTemp, bar, true}));
  EXPECT_EQ(one.shown().size(), 1u);
  EXPECT_EQ(one.entries()[1].item, Item::cpuLoad);
  EXPECT_EQ(one.entries().size(), 23u);
}

TEST(MenuBarLabelsTest, SavedValueIsReadCaseSensitively) {
  EXPECT_EQ(menuBarLabelsFromSaved("words"), MenuBarLabels::words);
  // The older spelling is understood only when reading a saved value; as a raw value it is
  // unknown, as the last check shows.
  EXPECT_EQ(menuBarLabelsFromSaved("text"), MenuBarLabels::words);
  EXPECT_EQ(menuBarLabelsFromSaved("Words"), MenuBarLabels::icons);
  EXPECT_EQ(menuBarLabelsFromSaved(std::nullopt), MenuBarLabels::icons);
  EXPECT_EQ(fromRawValue<MenuBarLabels>("text"), std::nullopt);
}

}  // namespace
}  // namespace vorbel
