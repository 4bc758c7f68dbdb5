/*
 * Checks the values a floating panel is made of: its cells, one layout with its JSON form, the
 * starter sets and the first-run verdict. A layout travels through jsonObject() to JSON and back
 * through fromJsonObject(), and the tests hold both directions to the same rules. Wrong input is
 * mostly handled key by key, so a single bad value costs only its own setting. Each test builds
 * its own values, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include "Platform/Base/Json.h"
#include "ZidedezUzar/Layouts/FloatingPanelFirstRun.h"
#include "ZidedezUzar/Layouts/FloatingPanelLayout.h"
#include "ZidedezUzar/Layouts/FloatingPanelStarter.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {
namespace {

using nlohmann::json;
using Item = FloatingPanelItem;
using Special = FloatingPanelItem::Special;
Item stat(MenuBarItem item) { return Item::stat(item); }

std::optional<FloatingPanelLayout> read(const json& object) {
  return FloatingPanelLayout::fromJsonObject(object);
}

// Holds just the two keys a layout needs to be readable. The extra keys are merged over them, so
// each case below varies one setting while the rest stay at their defaults.
json minimal(json extra = json::object()) {
  json object = {{"id", "mine"}, {"name", "Mine"}};
  object.update(extra);
  return object;
}

TEST(FloatingPanelItemTest, OfferedCellsAndIDs) {
  const auto& all = Item::allCases();
  ASSERT_EQ(all.size(), 32u);
  EXPECT_EQ(all.front(), stat(MenuBarItem::cpuTemp));
  EXPECT_EQ(all[21], Item(Special::modelAndContext));
  EXPECT_EQ(all.back(), Item(Special::warnings));
  // Both are real MenuBarItem values, yet neither is offered as a panel cell. That is why fromID
  // refuses their ids below, even though stat() can still build the item and id() can still name
  // it.
  EXPECT_EQ(std::count(all.begin(), all.end(), stat(MenuBarItem::everyCore)), 0);
  EXPECT_EQ(std::count(all.begin(), all.end(), stat(MenuBarItem::tokensPerSecond)), 0);

  EXPECT_EQ(Item::fromID("cpuTemp"), stat(MenuBarItem::cpuTemp));
  EXPECT_EQ(Item::fromID("diskFree"), Item(Special::diskFree));
  // Ids match exactly, letter case included: "diskFree" is found, "DiskFree" is not.
  for (const char* none : {"everyCore", "tokensPerSecond", "", "DiskFree", "cputemp"}) {
    EXPECT_EQ(Item::fromID(none), std::nullopt) << none;
  }
  // Layouts are saved as lists of ids, so an offered cell whose id did not lead back to it would
  // vanish from a saved layout.
  for (const Item& item : all) EXPECT_EQ(Item::fromID(item.id()), item);
  EXPECT_EQ(stat(MenuBarItem::everyCore).id(), "everyCore");
}

TEST(FloatingPanelItemTest, Facts) {
  int hot = 0;
  // canRunHot() yields a bool, which adds 0 or 1, so the sum is the number of offered cells that
  // can run hot.
  for (const Item& item : Item::allCases()) hot += item.canRunHot();
  EXPECT_EQ(hot, 13);  // eleven stats offered (everyCore is not) and two special cells
  EXPECT_TRUE(stat(MenuBarItem::everyCore).canRunHot());
  EXPECT_FALSE(stat(MenuBarItem::fans).canRunHot());
  EXPECT_TRUE(Item(Special::hottestTemp).canRunHot());
  EXPECT_TRUE(Item(Special::gpuSplit).needsOllamaWatch());
  EXPECT_TRUE(stat(MenuBarItem::modelsLoaded).needsOllamaWatch());
  EXPECT_FALSE(Item(Special::runnerState).needsOllamaWatch());
  EXPECT_EQ(Item(Special::warnings).ioReportParts(), IOReportParts::powerAndGPU());
  EXPECT_EQ(Item(Special::thermalPressure).ioReportParts(), IOReportParts::none());
  for (MenuBarItem item : {MenuBarItem::gpuLoad, MenuBarItem::gpuClock, MenuBarItem::power,
                           MenuBarItem::gpuMemory}) {
    EXPECT_EQ(stat(item).ioReportParts(), IOReportParts::powerAndGPU());
  }
  int needingClocks = 0;
  int needingPower = 0;
  // Unlike the count above, this goes through the whole MenuBarItem enum and not just the offered
  // cells. The total of 4 shows that the items listed above are the only ones needing power and
  // GPU data.
  for (MenuBarItem item : allCases<MenuBarItem>()) {
    needingClocks += ioReportParts(item).contains(IOReportParts::cpuClocks());
    // Equality is stricter than contains(): an item that asked for further parts as well would not
    // be counted here.
    needingPower += ioReportParts(item) == IOReportParts::powerAndGPU();
  }
  EXPECT_EQ(needingClocks, 0);
  EXPECT_EQ(needingPower, 4);
}

TEST(FloatingPanelLayoutTest, BuiltInDefinitions) {
  const FloatingPanelLayout localAI = definition(FloatingPanelBuiltIn::localAI);
  EXPECT_EQ(localAI.id, "localAI");
  EXPECT_EQ(localAI.name, "AI models");
  EXPECT_EQ(localAI.shape, FloatingPanelShape::column);
  EXPECT_EQ(localAI.items.size(), 6u);
  EXPECT_EQ(localAI.builtIn, FloatingPanelBuiltIn::localAI);
  EXPECT_FALSE(localAI.isEdited);
  EXPECT_EQ(localAI.labels, LabelMode::both);
  EXPECT_EQ(definition(FloatingPanelBuiltIn::heat).items,
            (std::vector<Item>{Special::thermalPressure, stat(MenuBarItem::fans), Special::hottestTemp,
                               stat(MenuBarItem::power)}));
  EXPECT_EQ(definition(FloatingPanelBuiltIn::onBattery).name, "On battery");
  EXPECT_TRUE(needsBattery(FloatingPanelBuiltIn::onBattery));
  EXPECT_FALSE(needsBattery(FloatingPanelBuiltIn::heat));
}

TEST(FloatingPanelLayoutTest, ContentEqualityIgnoresIdentity) {
  FloatingPanelLayout edited = definition(FloatingPanelBuiltIn::general);
  // The edit mark and the id take part in operator== but not in hasSameContent(), which compares
  // what the user would see. The heat filter set below does count as content.
  edited.isEdited = true;
  edited.id = "other";
  EXPECT_NE(edited, definition(FloatingPanelBuiltIn::general));
  EXPECT_TRUE(edited.hasSameContent(definition(FloatingPanelBuiltIn::general)));
  edited.heatFilter = HeatFilter::hotOnly;
  EXPECT_FALSE(edited.hasSameContent(definition(FloatingPanelBuiltIn::general)));
}

TEST(FloatingPanelLayoutTest, CanMoveWithinItems) {
  const FloatingPanelLayout general = definition(FloatingPanelBuiltIn::general);
  // A move is possible only while the target index stays inside the list. In General cpuLoad sits
  // at index 2, so -2 lands on 0 and is allowed, while -3 would land on -1.
  EXPECT_TRUE(general.canMove(stat(MenuBarItem::cpuLoad), -2));
  EXPECT_FALSE(general.canMove(stat(MenuBarItem::cpuLoad), -3));
  EXPECT_FALSE(general.canMove(stat(MenuBarItem::fans), 0));
  FloatingPanelLayout first;
  first.items = {stat(MenuBarItem::cpuLoad), stat(MenuBarItem::fans)};
  EXPECT_FALSE(first.canMove(stat(MenuBarItem::cpuLoad), -1));
  EXPECT_TRUE(first.canMove(stat(MenuBarItem::fans), -1));
}

TEST(FloatingPanelLayoutTest, JSONObjectRoundTripsAndLeavesOutDefaults) {
  FloatingPanelLayout layout = definition(FloatingPanelBuiltIn::heat);
  // Most settings are written even at their default value. Only heatFilter is left out while it is
  // HeatFilter::all, and builtIn when the layout is not a built-in one, as the second half of this
  // test shows.
  EXPECT_EQ(layout.jsonObject(),
            json({{"id", "heat"}, {"name", "Heat"}, {"builtIn", "heat"}, {"isEdited", false},
                  {"items", {"thermalPressure", "fans", "hottestTemp", "power"}}, {"labels", "both"},
                  {"shape", "row"}, {"showsName", true}, {"size", 100}}));
  // The values differ from the defaults on purpose: a key lost on the way would otherwise be
  // filled in by the reader and the loss would go unnoticed.
  layout.heatFilter = HeatFilter::warmAndHot;
  layout.isEdited = true;
  layout.size = FloatingPanelSize(150);
  EXPECT_EQ(read(layout.jsonObject()), layout);

  FloatingPanelLayout mine;
  mine.id = "mine";
  mine.name = "Mine";
  EXPECT_FALSE(mine.jsonObject().contains("builtIn"));
  EXPECT_FALSE(mine.jsonObject().contains("heatFilter"));
  EXPECT_EQ(read(mine.jsonObject()), mine);
}

TEST(FloatingPanelLayoutTest, ReadsEachKeyOnItsOwn) {
  // Only a value that is not an object, or an id or name that is absent or not a string, makes the
  // whole layout unreadable.
  EXPECT_EQ(read(json::object({{"name", "x"}})), std::nullopt);
  EXPECT_EQ(read(json::object({{"id", "x"}, {"name", 5}})), std::nullopt);
  EXPECT_EQ(read(json::array()), std::nullopt);

  const auto bare = read(minimal());
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->items.empty());
  EXPECT_EQ(bare->shape, FloatingPanelShape::row);
  EXPECT_EQ(bare->size, FloatingPanelSize::standard);
  EXPECT_EQ(bare->labels, LabelMode::both);
  EXPECT_TRUE(bare->showsName);
  EXPECT_EQ(bare->heatFilter, HeatFilter::all);
  EXPECT_EQ(bare->builtIn, std::nullopt);

  // Unknown ids, cells that are not offered and repeats are dropped one by one, so five entries
  // become two and the order of the rest is kept.
  EXPECT_EQ(read(minimal({{"items", {"cpuTemp", "cpuTemp", "everyCore", "nothing", "warnings"}}}))->items,
            (std::vector<Item>{stat(MenuBarItem::cpuTemp), Special::warnings}));
  EXPECT_TRUE(read(minimal({{"items", "cpuTemp"}}))->items.empty());
  // An entry that is not a string voids the whole list, unlike an unknown id, which costs only
  // itself.
  EXPECT_TRUE(read(minimal({{"items", {"cpuTemp", 5}}}))->items.empty());
  EXPECT_EQ(read(minimal({{"shape", "Column"}}))->shape, FloatingPanelShape::row);
  EXPECT_EQ(read(minimal({{"shape", "column"}}))->shape, FloatingPanelShape::column);
  EXPECT_EQ(read(minimal({{"labels", "words"}}))->labels, LabelMode::both);
  EXPECT_EQ(read(minimal({{"labels", "icons"}}))->labels, LabelMode::icons);
  EXPECT_EQ(read(minimal({{"showsName", "no"}}))->showsName, true);
  // A size between two steps is moved to the nearest one, so 137 becomes 140.
  EXPECT_EQ(read(minimal({{"size", 137}}))->size.percent(), 140);
  EXPECT_EQ(read(minimal({{"size", "150"}}))->size, FloatingPanelSize::standard);
  // The JSON library keeps 150.0 as a floating-point number, and only integers count as a size, so
  // the standard size is used.
  EXPECT_EQ(read(minimal({{"size", 150.0}}))->size, FloatingPanelSize::standard);
  // This is one above the lowest 64-bit integer. It has to end at the smallest size, so the
  // rounding must not overflow on the way.
  EXPECT_EQ(read(minimal({{"size", -9223372036854775807LL}}))->size, FloatingPanelSize::smallest);
  EXPECT_EQ(read(minimal({{"heatFilter", "hotOnly"}}))->heatFilter, HeatFilter::hotOnly);
  EXPECT_EQ(read(minimal({{"heatFilter", 1}}))->heatFilter, HeatFilter::all);
  EXPECT_EQ(read(minimal({{"builtIn", "Heat"}}))->builtIn, std::nullopt);
  // The edit mark means "differs from the built-in definition", so it is dropped when the layout
  // names no built-in.
  EXPECT_FALSE(read(minimal({{"isEdited", true}}))->isEdited);
  EXPECT_TRUE(read(minimal({{"isEdited", true}, {"builtIn", "heat"}}))->isEdited);
}

TEST(FloatingPanelStarterTest, StartersAndTheirCells) {
  EXPECT_EQ(fromRawValue<FloatingPanelStarter>("mlAndImages"), FloatingPanelStarter::mlAndImages);
  EXPECT_EQ(fromRawValue<FloatingPanelStarter>("MLAndImages"), std::nullopt);
  EXPECT_EQ(title(FloatingPanelStarter::blank), "Blank");
  // The title labels the starter in a choice, while layoutName() is what the new layout gets
  // called. For the starters checked in the loop below the two are the same.
  EXPECT_EQ(layoutName(FloatingPanelStarter::blank), "New layout");
  EXPECT_TRUE(items(FloatingPanelStarter::blank).empty());
  EXPECT_EQ(items(FloatingPanelStarter::builds).size(), 6u);
  for (FloatingPanelStarter starter : allCases<FloatingPanelStarter>()) {
    // These two have their own cell counts, 0 and 6, checked above.
    if (starter == FloatingPanelStarter::blank || starter == FloatingPanelStarter::builds) continue;
    EXPECT_EQ(items(starter).size(), 5u) << id(starter);
    EXPECT_EQ(layoutName(starter), title(starter));
    for (const Item& item : items(starter)) {
      EXPECT_FALSE(item.needsOllamaWatch());
      EXPECT_EQ(Item::fromID(item.id()), item);  // every cell can be saved and read back
    }
  }
  EXPECT_EQ(title(FloatingPanelStarter::mlAndImages), "ML and image generation");
}

TEST(FloatingPanelFirstRunTest, Verdicts) {
  using FloatingPanelFirstRun::Verdict;
  EXPECT_EQ(FloatingPanelFirstRun::verdict(nullptr), Verdict::undecided);
  MetricsSnapshot snapshot;
  // A fresh snapshot has neither Ollama stats nor a reason for their absence, so it decides no
  // more than a null pointer does.
  EXPECT_EQ(FloatingPanelFirstRun::verdict(&snapshot), Verdict::undecided);
  snapshot.ollamaAbsence = OllamaAbsence::notInstalled;
  EXPECT_EQ(FloatingPanelFirstRun::verdict(&snapshot), Verdict::general);
  // The absence reason set above is still there, so this also shows that present stats outrank it.
  snapshot.ollama = OllamaStats{};
  EXPECT_EQ(FloatingPanelFirstRun::verdict(&snapshot), Verdict::localAI);
}

}  // namespace
}  // namespace vorbel
