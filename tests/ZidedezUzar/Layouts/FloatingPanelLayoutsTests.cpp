/*
 * Drives the whole collection of layouts through reading, saving, adding, copying, renaming,
 * editing, deleting and undoing. A fresh collection holds the four built-ins with "general"
 * active, and that is the starting point of most tests. Setters such as setShape() and addItem()
 * work on the active layout, whereas rename(), remove(), reset() and duplicate() take an id.
 * Adding or duplicating makes the new layout active, so tests read active() right afterwards.
 * There is at most one undoable step, a deletion or a reset, and the two kinds last for different
 * lengths of time.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Platform/Base/Json.h"
#include "Platform/Base/Uuid.h"
#include "ZidedezUzar/Layouts/FloatingPanelLayouts.h"
#include "ZidedezUzar/Layouts/FloatingPanelMenu.h"

namespace vorbel {
namespace {

using nlohmann::json;
using Layouts = FloatingPanelLayouts;
using Kind = Layouts::Undoable::Kind;
using Item = FloatingPanelItem;
using Special = FloatingPanelItem::Special;
Item stat(MenuBarItem item) { return Item::stat(item); }

// Keeps the list order, so comparing the result checks the position of each layout as well as its
// presence.
std::vector<std::string> ids(const Layouts& layouts) {
  std::vector<std::string> result;
  for (const auto& l : layouts.layouts()) result.push_back(l.id);
  return result;
}

std::vector<std::string> names(const std::vector<FloatingPanelLayout>& layouts) {
  std::vector<std::string> result;
  for (const auto& l : layouts) result.push_back(l.name);
  return result;
}

// The order matters: built-ins absent from a saved document are appended in this sequence.
const std::vector<std::string> builtInIDs = {"localAI", "general", "onBattery", "heat"};

// Leaves builtIn unset, so the collection treats the result as a user's layout even when its id or
// name is that of a built-in.
FloatingPanelLayout user(std::string id, std::string name, std::vector<Item> items = {}) {
  FloatingPanelLayout layout;
  layout.id = std::move(id);
  layout.name = std::move(name);
  layout.items = std::move(items);
  return layout;
}

TEST(FloatingPanelLayoutsTest, DefaultHoldsTheBuiltInsWithGeneralChosen) {
  const Layouts layouts = Layouts::defaultLayouts();
  EXPECT_EQ(ids(layouts), builtInIDs);
  EXPECT_EQ(layouts.activeID(), "general");
  EXPECT_EQ(layouts.active(), definition(FloatingPanelBuiltIn::general));
  EXPECT_EQ(layouts.drawn(), layouts.active());
  EXPECT_EQ(layouts.undoable(), std::nullopt);
  EXPECT_EQ(Layouts::fromJson(layouts.json()), layouts);
}

TEST(FloatingPanelLayoutsTest, UnreadableDocumentsGiveTheDefault) {
  // Each text lacks a usable "layouts" array or has an activeID of the wrong type, and then
  // nothing of it is kept. The document naming "heat" beside an object instead of an array
  // therefore still opens on General.
  for (const char* text : {"", "{}", "[]", "nonsense", R"({"activeID":5,"layouts":[]})",
                           R"({"activeID":"heat","layouts":{}})", R"({"activeID":"heat"})"}) {
    EXPECT_EQ(Layouts::fromJson(text), Layouts::defaultLayouts()) << text;
  }
  // An empty list is valid. The built-ins are filled in before the active id is looked up, so
  // "heat" is found.
  EXPECT_EQ(Layouts::fromJson(R"({"activeID":"heat","layouts":[]})").activeID(), "heat");
  // An id that names no layout falls back to General, as does an absent or null activeID. Only a
  // value of another type, like the 5 above, rejects the document.
  EXPECT_EQ(Layouts::fromJson(R"({"activeID":"gone","layouts":[]})").activeID(), "general");
  EXPECT_EQ(Layouts::fromJson(R"({"layouts":[]})").activeID(), "general");
  EXPECT_EQ(Layouts::fromJson(R"({"activeID":null,"layouts":[]})").activeID(), "general");
  // A bad entry costs only itself: the number and the entry without a name are skipped, "b" stays,
  // and the four built-ins follow it.
  const Layouts withBadEntries = Layouts::fromJson(
      R"({"layouts":[5,{"id":"a"},{"id":"b","name":"B","items":["fans"]}],"activeID":"b"})");
  EXPECT_EQ(ids(withBadEntries), (std::vector<std::string>{"b", "localAI", "general", "onBattery", "heat"}));
  EXPECT_EQ(withBadEntries.activeID(), "b");
}

TEST(FloatingPanelLayoutsTest, NormalisesSavedLayouts) {
  // Uses a built-in's id without being that built-in. It is dropped, and the true Heat is appended
  // at the end of the list.
  FloatingPanelLayout posing = user("heat", "Fake heat");
  FloatingPanelLayout unedited = definition(FloatingPanelBuiltIn::general);
  unedited.items = {stat(MenuBarItem::fans)};  // changed but not marked edited
  FloatingPanelLayout localAI = definition(FloatingPanelBuiltIn::localAI);
  // The builtIn field decides what this layout is, so its id is put back to "localAI". The name
  // "Local AI" is read as the built-in's own name, "AI models", yet the shortened item list still
  // counts as an edit.
  localAI.id = "ai-old";
  localAI.name = "  Local AI ";
  localAI.isEdited = true;
  localAI.items.pop_back();
  // Marked as edited although nothing differs, so the mark is cleared and the layout equals its
  // definition again.
  FloatingPanelLayout sameAsDefinition = definition(FloatingPanelBuiltIn::onBattery);
  sameAsDefinition.isEdited = true;

  // Seven layouts go in. The second "mine" falls out because its id is taken and the posing one
  // because its id belongs to a built-in, which leaves five plus the appended Heat.
  const Layouts layouts({user("mine", " \n "), user("mine", "Second"), posing, unedited, localAI,
                         sameAsDefinition, user("other", "X", {Special::warnings, Special::warnings})},
                        std::string("mine"));
  EXPECT_EQ(ids(layouts), (std::vector<std::string>{"mine", "general", "localAI", "onBattery", "other", "heat"}));
  // A name of nothing but white space becomes "Layout".
  EXPECT_EQ(layouts.layout("mine")->name, "Layout");
  // Without the edit mark the definition wins, so the changed item list is discarded.
  EXPECT_EQ(*layouts.layout("general"), definition(FloatingPanelBuiltIn::general));
  EXPECT_EQ(*layouts.layout("onBattery"), definition(FloatingPanelBuiltIn::onBattery));
  EXPECT_EQ(layouts.layout("localAI")->name, "AI models");
  EXPECT_TRUE(layouts.layout("localAI")->isEdited);
  EXPECT_EQ(layouts.layout("localAI")->items.size(), 5u);
  EXPECT_EQ(layouts.layout("other")->items, std::vector<Item>{Special::warnings});
  EXPECT_EQ(layouts.activeID(), "mine");
  // Normalising is stable: saving and reading the tidied collection changes nothing more.
  EXPECT_EQ(Layouts::fromJson(layouts.json()), layouts);
}

TEST(FloatingPanelLayoutsTest, SavedDocumentIsCompactWithSortedKeys) {
  Layouts layouts;
  layouts.add({stat(MenuBarItem::cpuTemp)}, "A/B", "id-1");
  const std::string text = layouts.json();
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.find("\": "), std::string::npos);
  // rfind() with position 0 can only match at the very start, which makes this a "starts with"
  // test.
  EXPECT_EQ(text.rfind(R"({"activeID":"id-1","layouts":[)", 0), 0u);
  // The raw string holds a real backslash: the slash in the name is saved as \/. The JSON
  // library's dump() writes a bare slash, so the saving code has to add the escape itself. Neither
  // builtIn nor heatFilter appears, because this layout has no value worth writing for them.
  EXPECT_NE(text.find(R"({"id":"id-1","isEdited":false,"items":["cpuTemp"],"labels":"both","name":"A\/B","shape":"row","showsName":true,"size":100})"),
            std::string::npos);
  EXPECT_EQ(Layouts::fromJson(text), layouts);
}

TEST(FloatingPanelLayoutsTest, UpgradingAddsMyPanelWithTheSavedLabels) {
  const Layouts layouts = Layouts::upgrading(LabelMode::icons, "upgrade-id");
  // The four built-ins and the one added layout.
  EXPECT_EQ(ids(layouts).size(), 5u);
  EXPECT_EQ(layouts.activeID(), "upgrade-id");
  EXPECT_EQ(layouts.active().name, "My panel");
  EXPECT_EQ(layouts.active().items, Item::todaysPanel());
  EXPECT_EQ(layouts.active().labels, LabelMode::icons);
  // Adding a layout here is not something the user did, so there is nothing to take back.
  EXPECT_EQ(layouts.undoable(), std::nullopt);
}

TEST(FloatingPanelLayoutsTest, AddingNamesAndIdsAreMadeUnique) {
  Layouts layouts;
  // A free id is used as given, and a blank name is replaced by "New layout".
  EXPECT_EQ(layouts.addBlank("  ", "a"), "a");
  EXPECT_EQ(layouts.active().name, "New layout");
  layouts.addBlank("", "b");
  EXPECT_EQ(layouts.active().name, "New layout 2");
  // Names are compared without regard to letter case, but the typed spelling is kept. "New layout"
  // and "New layout 2" are taken, so the next free number is 3.
  layouts.addBlank("NEW LAYOUT", "c");
  EXPECT_EQ(layouts.active().name, "NEW LAYOUT 3");
  layouts.addBlank("Caf\u00e9", "d");
  layouts.addBlank("cafe\u0301", "e");  // the same name, spelled apart
  EXPECT_EQ(layouts.active().name, "cafe\u0301 2");

  // The id "a" is in use, so a fresh UUID is made and returned. Callers have to use the returned
  // id and not the one they passed in.
  const std::string id = layouts.add(FloatingPanelStarter::fanless, "a");
  EXPECT_NE(id, "a");
  const auto uuid = Uuid::fromString(id);
  ASSERT_TRUE(uuid);
  // The id is in the same spelling that uuidString() produces, so parsing and printing it gives
  // back the same text.
  EXPECT_EQ(uuid->uuidString(), id);
  EXPECT_EQ(layouts.activeID(), id);
  EXPECT_EQ(layouts.active().name, "Fanless");
  EXPECT_EQ(layouts.active().items.size(), 5u);
  EXPECT_EQ(layouts.active().items[1], Item(Special::hottestTemp));
}

TEST(FloatingPanelLayoutsTest, DuplicateAndRename) {
  Layouts layouts;
  // An unknown source id gives no id back and leaves the collection as it was.
  EXPECT_EQ(layouts.duplicate("nothing", "x"), std::nullopt);
  EXPECT_EQ(layouts, Layouts());

  // Edits General before it is copied. The copy takes over the changed shape but neither the link
  // to the built-in nor the edit mark, since it has no definition to differ from.
  layouts.setShape(FloatingPanelShape::column);
  ASSERT_EQ(layouts.duplicate("general", "copy"), "copy");
  const FloatingPanelLayout& copy = layouts.active();
  EXPECT_EQ(copy.name, "General 2");
  EXPECT_EQ(copy.builtIn, std::nullopt);
  EXPECT_FALSE(copy.isEdited);
  EXPECT_EQ(copy.shape, FloatingPanelShape::column);
  EXPECT_EQ(copy.items, definition(FloatingPanelBuiltIn::general).items);
  layouts.duplicate("general", "copy2");
  EXPECT_EQ(layouts.active().name, "General 3");

  const Layouts before = layouts;
  // A blank new name is ignored, where adding a layout would put in a default name.
  layouts.rename("copy", " \t");
  EXPECT_EQ(layouts, before);
  // A layout does not clash with its own name; otherwise this would turn into "General 3".
  layouts.rename("copy", "General 2");
  EXPECT_EQ(layouts.layout("copy")->name, "General 2");
  // Changing only the letter case is allowed for the same reason, and the space at the end is
  // trimmed.
  layouts.rename("copy", "general 2 ");
  EXPECT_EQ(layouts.layout("copy")->name, "general 2");
  // The built-in Heat holds this name, so the renamed copy gets a number.
  layouts.rename("copy", "Heat");
  EXPECT_EQ(layouts.layout("copy")->name, "Heat 2");
  layouts.rename("nobody", "Name");
  // Four built-ins and two copies: renaming an unknown id adds nothing.
  EXPECT_EQ(names(layouts.layouts()).size(), 6u);
}

TEST(FloatingPanelLayoutsTest, CopiesOfCopiesCountOn) {
  Layouts layouts;
  std::string source = "general";
  std::vector<std::string> copies;
  for (const char* id : {"c1", "c2", "c3", "c4"}) {
    // Each round copies the copy before it. The number has to count on, or the second round would
    // give "General 2 2".
    source = layouts.duplicate(source, id).value_or("");
    copies.push_back(layouts.active().name);
  }
  EXPECT_EQ(copies, (std::vector<std::string>{"General 2", "General 3", "General 4", "General 5"}));

  // The source comes first; a trailing number counts on only when it numbers a name in use.
  struct Case {
    std::vector<std::string> names;
    std::string copy;
  } cases[] = {
      {{"heat 7"}, "heat 8"},  // the built-in Heat, in any letter case
      {{"Heat 2", "Heat 3"}, "Heat 4"},
      {{"Windows 11"}, "Windows 11 2"},  // no layout is called Windows
      {{"Heat 07"}, "Heat 07 2"},
      {{"Heat x2"}, "Heat x2 2"},
      {{"Heat 999999999"}, "Heat 1000000000"},
      {{"Heat 9999999999"}, "Heat 9999999999 2"},
  };
  // Nine digits still count on, from 999999999 to 1000000000. Ten digits or a leading zero are
  // taken as part of the name, so "Heat 07" gets a 2 after it and does not become "Heat 8".
  for (const Case& c : cases) {
    std::vector<FloatingPanelLayout> saved;
    // The ids run id0, id1 and so on, so "id0" below is the first name of the case. The
    // constructor adds the built-ins, which is how "Heat" comes to be in use.
    for (const std::string& name : c.names) saved.push_back(user("id" + std::to_string(saved.size()), name));
    Layouts withSource(saved);
    withSource.duplicate("id0", "copy");
    EXPECT_EQ(withSource.active().name, c.copy) << c.names.front();
  }
}

TEST(FloatingPanelLayoutsTest, NamesAreKeptOnOneLine) {
  // In a menu a tab reads as the start of a shortcut and a line break splits the entry.
  Layouts layouts = Layouts::fromJson(
      R"({"layouts":[{"id":"a","name":"Line1\nLine2\tTab"},{"id":"b","name":"\t\r\n"}]})");
  EXPECT_EQ(layouts.layout("a")->name, "Line1 Line2 Tab");
  // Once the tab and line breaks are gone nothing is left, so the fallback name applies.
  EXPECT_EQ(layouts.layout("b")->name, "Layout");
  layouts.addBlank("Desk\ttop", "c");
  EXPECT_EQ(layouts.active().name, "Desk top");
  // The pair \r\n turns into one space and not two. The cleaned name equals that of layout "a", so
  // a number is added: names are compared after cleaning.
  layouts.rename("c", "Line1\r\nLine2 Tab");
  EXPECT_EQ(layouts.layout("c")->name, "Line1 Line2 Tab 2");
  // An escape character and a tab clean up to nothing, which counts as blank, so the old name
  // stays.
  layouts.rename("c", "\x1b\t");
  EXPECT_EQ(layouts.layout("c")->name, "Line1 Line2 Tab 2");
}

TEST(FloatingPanelLayoutsTest, EditingABuiltInMarksItEditedUntilItMatchesAgain) {
  Layouts layouts;
  layouts.select("heat");
  layouts.rename("heat", "Warmth");
  EXPECT_TRUE(layouts.active().isEdited);
  // The mark is worked out anew after a change by comparing with the definition, so going back by
  // hand has the same result as a reset.
  layouts.rename("heat", "Heat");
  EXPECT_FALSE(layouts.active().isEdited);
  EXPECT_EQ(layouts.active(), definition(FloatingPanelBuiltIn::heat));

  // Four settings are changed and then put back one at a time. The layout equals its definition
  // only once the last one is restored.
  layouts.setSize(FloatingPanelSize(150));
  layouts.setHeatFilter(HeatFilter::hotOnly);
  layouts.setShowsName(false);
  layouts.setLabels(LabelMode::text);
  EXPECT_TRUE(layouts.active().isEdited);
  layouts.setSize(FloatingPanelSize::standard);
  layouts.setHeatFilter(HeatFilter::all);
  layouts.setShowsName(true);
  layouts.setLabels(LabelMode::both);
  EXPECT_EQ(layouts.active(), definition(FloatingPanelBuiltIn::heat));
}

TEST(FloatingPanelLayoutsTest, ItemChangesOnTheActiveLayout) {
  Layouts layouts;
  layouts.add({stat(MenuBarItem::cpuTemp), stat(MenuBarItem::cpuLoad), Special::diskFree}, "Mine", "m");
  // Reads the active layout anew on each call and returns a copy, so every check sees the state
  // after the latest change.
  const auto items = [&] { return layouts.active().items; };
  // A cell can be in a layout only once, so adding one that is present does nothing.
  layouts.addItem(stat(MenuBarItem::cpuTemp));
  EXPECT_EQ(items().size(), 3u);
  layouts.addItem(Special::warnings);
  EXPECT_EQ(items().back(), Item(Special::warnings));
  layouts.removeItem(Special::warnings);
  EXPECT_EQ(items().size(), 3u);

  // An offset beyond the end is clamped: 10 stops at the last place and -10 at the first.
  // canMoveItem() is stricter and refuses such offsets, as the end of this test shows.
  layouts.moveItem(stat(MenuBarItem::cpuTemp), 10);
  EXPECT_EQ(items().back(), stat(MenuBarItem::cpuTemp));
  layouts.moveItem(stat(MenuBarItem::cpuTemp), -10);
  EXPECT_EQ(items().front(), stat(MenuBarItem::cpuTemp));
  const Layouts before = layouts;
  // Moving a cell onto itself, or moving one that the layout does not hold, changes nothing.
  layouts.moveItem(stat(MenuBarItem::cpuTemp), stat(MenuBarItem::cpuTemp));
  layouts.moveItem(stat(MenuBarItem::fans), stat(MenuBarItem::cpuTemp));
  EXPECT_EQ(layouts, before);
  layouts.moveItem(stat(MenuBarItem::cpuTemp), Item(Special::diskFree));  // down: after it
  EXPECT_EQ(items(), (std::vector<Item>{stat(MenuBarItem::cpuLoad), Special::diskFree, stat(MenuBarItem::cpuTemp)}));
  layouts.moveItem(stat(MenuBarItem::cpuTemp), stat(MenuBarItem::cpuLoad));  // up: before it
  EXPECT_EQ(items().front(), stat(MenuBarItem::cpuTemp));
  // The cell is at index 0 of three, so 2 is the last index it can reach.
  EXPECT_TRUE(layouts.canMoveItem(stat(MenuBarItem::cpuTemp), 2));
  EXPECT_FALSE(layouts.canMoveItem(stat(MenuBarItem::cpuTemp), 3));
}

TEST(FloatingPanelLayoutsTest, DeleteAndUndo) {
  Layouts layouts;
  // Built-ins cannot be deleted.
  layouts.remove("general");
  EXPECT_EQ(layouts, Layouts());

  layouts.addBlank("Mine", "m");
  layouts.addBlank("Other", "o");
  layouts.select("m");
  layouts.remove("m");
  // Deleting the active layout makes General active, not a neighbour in the list.
  EXPECT_EQ(layouts.activeID(), "general");
  EXPECT_EQ(layouts.layout("m"), nullptr);
  EXPECT_EQ(layouts.undoable(), (Layouts::Undoable{Kind::deletion, "Mine"}));

  // A pending delete survives selections and edits.
  layouts.select("heat");
  layouts.setShape(FloatingPanelShape::column);
  // The deletion has freed the name "Mine", so the new layout gets it unchanged. The restored one
  // has to give way below and comes back as "Mine 2".
  layouts.addBlank("Mine", "n");
  ASSERT_TRUE(layouts.undoable());
  layouts.undo();
  EXPECT_EQ(layouts.undoable(), std::nullopt);
  // The layout returns to its old place, index 4 right after the four built-ins, ahead of "o" and
  // "n". It also becomes active again.
  EXPECT_EQ(ids(layouts)[4], "m");
  EXPECT_EQ(layouts.layout("m")->name, "Mine 2");
  EXPECT_EQ(layouts.activeID(), "m");

  layouts.undo();  // nothing left to undo
  EXPECT_EQ(layouts.activeID(), "m");
}

TEST(FloatingPanelLayoutsTest, UndoOfADeleteWhoseIdCameBackDoesNothing) {
  Layouts layouts;
  layouts.addBlank("Mine", "m");
  layouts.addBlank("Spare", "s");
  layouts.remove("m");
  // Takes the id of the deleted layout while the undo is pending. Ids must stay unique, so the
  // undo restores nothing, but it still uses up the offer.
  layouts.addBlank("Again", "m");
  const std::size_t count = layouts.layouts().size();
  layouts.undo();
  EXPECT_EQ(layouts.layouts().size(), count);
  EXPECT_EQ(layouts.layout("m")->name, "Again");
  EXPECT_EQ(layouts.undoable(), std::nullopt);
}

TEST(FloatingPanelLayoutsTest, ResetAndUndo) {
  Layouts layouts;
  layouts.addBlank("Mine", "m");
  layouts.remove("m");
  layouts.reset("heat");  // not edited: nothing, the delete stays pending
  EXPECT_EQ(layouts.undoable(), (Layouts::Undoable{Kind::deletion, "Mine"}));

  layouts.select("heat");
  layouts.rename("heat", "Hot stuff");
  // A full copy of the edited state, since the undo has to bring back every setting and the edit
  // mark, not just the name.
  const FloatingPanelLayout edited = layouts.active();
  layouts.select("general");
  // Works on a layout that is not active, and the selection stays where it is, both now and after
  // the undo.
  layouts.reset("heat");
  EXPECT_EQ(*layouts.layout("heat"), definition(FloatingPanelBuiltIn::heat));
  // The offer carries the name the layout had before the reset, so it reads "Hot stuff" and not
  // "Heat".
  EXPECT_EQ(layouts.undoable(), (Layouts::Undoable{Kind::reset, "Hot stuff"}));
  layouts.undo();
  EXPECT_EQ(*layouts.layout("heat"), edited);
  EXPECT_EQ(layouts.activeID(), "general");

  // Selecting another layout, adding, or editing drops a pending reset.
  layouts.reset("heat");
  layouts.select("localAI");
  EXPECT_EQ(layouts.undoable(), std::nullopt);
  // Resetting an unedited layout does nothing, so each round has to edit Heat again before there
  // is a new offer.
  layouts.rename("heat", "Hot stuff");
  layouts.reset("heat");
  layouts.addBlank("x", "x");
  EXPECT_EQ(layouts.undoable(), std::nullopt);
  layouts.rename("heat", "Hot stuff");
  layouts.reset("heat");
  // Acts on the active layout "x", not on Heat: an edit to any layout ends the offer. It also sets
  // up the last round, where the same call no longer changes anything.
  layouts.setShowsName(false);
  EXPECT_EQ(layouts.undoable(), std::nullopt);
  layouts.rename("heat", "Hot stuff");
  layouts.reset("heat");
  layouts.setShowsName(false);  // already so: no change, and the offer stays
  EXPECT_EQ(layouts.undoable(), (Layouts::Undoable{Kind::reset, "Hot stuff"}));
}

TEST(FloatingPanelLayoutsTest, FirstRunChoice) {
  Layouts layouts;
  layouts.chooseFirstRun(false);
  EXPECT_EQ(layouts.activeID(), "general");
  // General is still active and unedited, so the first-run choice may move on to the AI layout.
  layouts.chooseFirstRun(true);
  EXPECT_EQ(layouts.activeID(), "localAI");

  Layouts onHeat;
  // The user has picked a layout by now, and the first-run choice must not override that.
  onHeat.select("heat");
  onHeat.chooseFirstRun(true);
  EXPECT_EQ(onHeat.activeID(), "heat");

  Layouts withReset;
  withReset.rename("heat", "Hot");
  withReset.reset("heat");
  ASSERT_TRUE(withReset.undoable());
  // The choice switches from General to the AI layout, and like any other switch it drops the
  // pending reset.
  withReset.chooseFirstRun(true);
  EXPECT_EQ(withReset.undoable(), std::nullopt);
}

TEST(FloatingPanelLayoutsTest, TheFirstRunChoiceKeepsAGeneralLayoutTheUserChanged) {
  // Each entry edits General, the active layout of a fresh collection, in a different way, to show
  // that any kind of edit blocks the switch.
  const std::vector<std::pair<const char*, std::function<void(Layouts&)>>> changes = {
      {"shape", [](Layouts& l) { l.setShape(FloatingPanelShape::column); }},
      {"name", [](Layouts& l) { l.rename("general", "Mine"); }},
      {"items", [](Layouts& l) { l.removeItem(l.active().items.front()); }},
  };
  for (const auto& [what, change] : changes) {
    // Adds the name of the entry to failure messages, which would otherwise look the same for all
    // three.
    SCOPED_TRACE(what);
    Layouts layouts;
    change(layouts);
    ASSERT_TRUE(layouts.active().isEdited);
    layouts.chooseFirstRun(true);
    EXPECT_EQ(layouts.activeID(), "general");
    // Saved and read back, the edit still holds the choice.
    Layouts reread = Layouts::fromJson(layouts.json());
    reread.chooseFirstRun(true);
    EXPECT_EQ(reread.activeID(), "general");
  }
}

TEST(FloatingPanelLayoutsTest, OfferedLayoutsAndTheMenu) {
  Layouts layouts;
  // Without a battery the "On battery" layout is not offered. When it is not known whether there
  // is one, nothing is held back.
  EXPECT_EQ(names(layouts.offered(false)), (std::vector<std::string>{"AI models", "General", "Heat"}));
  EXPECT_EQ(layouts.offered(true).size(), 4u);
  EXPECT_EQ(layouts.offered(std::nullopt).size(), 4u);

  const auto choices = FloatingPanelLayoutChoice::choices(layouts, false);
  // The last value marks the active layout, here General.
  EXPECT_EQ(choices, (std::vector<FloatingPanelLayoutChoice>{
                         {"localAI", "AI models", false}, {"general", "General", true}, {"heat", "Heat", false}}));

  // The active layout has to appear in the menu with its mark, so with "onBattery" selected all
  // four are listed.
  layouts.select("onBattery");
  const FloatingPanelMenu menu(layouts, false, false);
  ASSERT_EQ(menu.layouts.size(), 4u);
  EXPECT_EQ(menu.layouts[2], (FloatingPanelLayoutChoice{"onBattery", "On battery", true}));
  EXPECT_FALSE(menu.canOpenDetails);
  // The second argument decides only whether details can be opened; the list of layouts is the
  // same either way.
  EXPECT_EQ(FloatingPanelMenu(layouts, true, false).layouts, menu.layouts);
  EXPECT_TRUE(FloatingPanelMenu(layouts, true, false).canOpenDetails);
  EXPECT_EQ(FloatingPanelMenu::editLayoutsTitle, "Edit Layouts\u2026");
  EXPECT_EQ(FloatingPanelMenu::closeTitle, "Close Floating Panel");
}

}  // namespace
}  // namespace vorbel
