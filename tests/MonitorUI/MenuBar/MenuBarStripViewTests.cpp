/*
 * The tests check how the strip view groups slots into pieces, how wide and high it is, its
 * colors, and when it animates. Most build their models by hand with modelOf, so no board or
 * steadier is needed, and either call the view's static helpers or measure the whole view in a
 * ViewGraph. The picture test at the end takes the full way from board through steadier and model
 * to the view, and writes the result as an image.
 */
#include "MockSource/MockHistory.h"
#include "MonitorUI/Charts/LiveLayerView.h"
#include "MonitorUI/Charts/NumberRollView.h"
#include "MonitorUI/MenuBar/MenuBarStripSteadier.h"
#include "MonitorUI/MenuBar/MenuBarStripView.h"
#include "MonitorUI/MachineFixtures.h"
#include "MonitorUI/PictureSheet.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorbel {
namespace {

using namespace test_support;
using Item = MenuBarItem;
using Form = MenuBarForm;
using Strip = MenuBarStripView;

// A plain reading with no level and no heat. The default text suits tests that look at grouping
// and not at values.
StripSlot number(Item item, StatText text = {"42", "%"}) { return {item, StripReading{text, std::nullopt, std::nullopt}}; }
// A bar with no heat, no level and its last flag off, so fillColor would give it the palette's off
// color.
StripSlot bar(Item item, double fill = 0.5) { return {item, StripBar{fill, std::nullopt, std::nullopt, false}}; }

// Measures in a new graph each time, so no size or animation state passes from one measurement to
// the next. The color scheme is fixed to dark.
Size idealSize(const View& view) {
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  ViewGraph graph(env);
  graph.update(view);
  return graph.idealSize();
}

// Models are live by default, and a test that needs the opposite changes isLive afterwards.
MenuBarStripModel modelOf(std::vector<StripSlot> slots, bool icons = true) {
  MenuBarStripModel m;
  m.showsIcons = icons;
  m.isLive = true;
  m.slots = std::move(slots);
  return m;
}

TEST(StripView, PiecesMergeBarsAndDivideNumbers) {
  // Five slots give five pieces, though not one for one: the two bars merge into one piece, and a
  // divider is added between the two numbers that touch. A number next to bars gets no divider.
  std::vector<Strip::Piece> pieces =
      Strip::pieces({number(Item::cpuTemp), number(Item::cpuLoad), bar(Item::gpuLoad), bar(Item::swap), number(Item::fans)});
  ASSERT_EQ(pieces.size(), 5u);
  EXPECT_TRUE(std::holds_alternative<Strip::Number>(pieces[0]));
  EXPECT_TRUE(std::holds_alternative<Strip::Divider>(pieces[1]));
  EXPECT_TRUE(std::holds_alternative<Strip::Number>(pieces[2]));
  ASSERT_TRUE(std::holds_alternative<Strip::Bars>(pieces[3]));
  EXPECT_EQ(std::get<Strip::Bars>(pieces[3]).bars.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<Strip::Number>(pieces[4]));
  // Core groups are never merged and get no divider.
  StripSlot cores{Item::everyCore, StripCores{{{StripBar{}}}}};
  EXPECT_EQ(Strip::pieces({cores, cores, number(Item::cpuLoad)}).size(), 3u);
}

TEST(StripView, CountsPiecesAndTheSlotsThatMakeThem) {
  StripSlot cores{Item::everyCore, StripCores{{{StripBar{}}}}};
  // The pieces are the number, the two merged bars, the cores, the single bar and the last number.
  // The core group keeps the bars on its two sides from merging.
  const std::vector<StripSlot> slots{number(Item::cpuTemp), bar(Item::cpuLoad), bar(Item::memoryPressure), cores,
                                     bar(Item::gpuLoad), number(Item::fans)};
  EXPECT_EQ(Strip::pieceCount(slots), 5u);
  EXPECT_EQ(Strip::pieceCount({}), 0u);
  // Two pieces take three slots, since the second piece holds two bars. Asking for more pieces
  // than there are, such as 9, gives all six slots.
  const struct {
    std::size_t pieces, slots;
  } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {9, 6}};
  for (const auto& c : cases) EXPECT_EQ(Strip::slotsOfFirstPieces(slots, c.pieces), c.slots) << c.pieces << " pieces";
}

TEST(StripView, TheBareFormIsOnePieceWithoutPaddingSymbolsOrUnits) {
  // The bare form draws the first piece alone: the fans slot is in the model, yet the width has to
  // equal that of one number.
  const MenuBarStripModel temperature = modelOf({number(Item::cpuTemp, {"57", "\u00B0F"}), number(Item::fans, {"1,200", "rpm"})});
  Strip bare{temperature, false, true};
  const Size bareSize = idealSize(bare);
  // The number alone, as wide as the widest number of its item, whatever the value.
  EXPECT_DOUBLE_EQ(bareSize.width, idealSize(Text("999").font(Font::system(13, FontWeight::semibold).monospacedDigit())).width);
  EXPECT_LT(bareSize.height, 22) << "no bar height";
  // One digit in place of two must leave the size as it was, so the room is set by the item and
  // not by the value.
  bare.model.slots[0] = number(Item::cpuTemp, {"7", "\u00B0F"});
  EXPECT_EQ(idealSize(bare), bareSize);
  // Bars keep their own size: 4-point bars, 2 apart, 14 high.
  EXPECT_EQ(idealSize(Strip{modelOf({bar(Item::cpuLoad), bar(Item::gpuLoad)}), false, true}), (Size{10, 14}));
}

// The badge tells two numbers with the same symbol apart, so a single number needs none. For the
// width, the strip of CPU temperature and fans has the fans' own width swapped for that of the GPU
// temperature. This gives the width of two temperatures without badges, which the real strip has
// to exceed.
TEST(StripView, BadgesOnlyWhereTwoNumbersShareASymbol) {
  std::vector<StripSlot> both{number(Item::cpuTemp), number(Item::gpuTemp)};
  EXPECT_EQ(Strip::badgeSymbol(Item::cpuTemp, both), "cpu");
  EXPECT_EQ(Strip::badgeSymbol(Item::gpuTemp, both), "custom.graphics.card");
  EXPECT_EQ(Strip::badgeSymbol(Item::cpuTemp, {number(Item::cpuTemp)}), std::nullopt);
  // A bar of the other item does not count, even though the two items share a symbol as numbers.
  EXPECT_EQ(Strip::badgeSymbol(Item::cpuTemp, {number(Item::cpuTemp), bar(Item::gpuTemp)}), std::nullopt);
  // A strip with the badge is wider than one without.
  EXPECT_GT(idealSize(Strip{modelOf(both), false}).width,
            idealSize(Strip{modelOf({number(Item::cpuTemp), number(Item::fans, {"1", "rpm"})}), false}).width -
                (idealSize(Strip{modelOf({number(Item::fans, {"1", "rpm"})}), false}).width -
                 idealSize(Strip{modelOf({number(Item::gpuTemp)}), false}).width));
}

TEST(StripView, KeepsItsWidthWhileValuesChange) {
  // The shortest and the longest value, with an empty and a full bar, must give the same width
  // with icons and without, or the strip would shift as readings come in.
  for (bool icons : {true, false}) {
    double seven = idealSize(Strip{modelOf({number(Item::cpuLoad, {"7", "%"}), bar(Item::gpuLoad, 0)}, icons), false}).width;
    double hundred = idealSize(Strip{modelOf({number(Item::cpuLoad, {"100", "%"}), bar(Item::gpuLoad, 1)}, icons), false}).width;
    EXPECT_DOUBLE_EQ(seven, hundred);
  }
  // A strip without slots still takes up space: the full height of 22 and a width above 16.
  Size empty = idealSize(Strip{modelOf({}), false});
  EXPECT_DOUBLE_EQ(empty.height, 22);
  EXPECT_GT(empty.width, 16);
}

TEST(StripView, BarFills) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The fill is limited to 0 to 1 before it is scaled, so 1.5 stays at 14 and -1 at 0. NaN needs
  // its own case, as comparisons with it are false and a plain limit could let it through to the
  // layout.
  EXPECT_EQ(Strip::fillHeight({1.5}, 14), 14);
  EXPECT_EQ(Strip::fillHeight({0.5}, 14), 7);
  EXPECT_EQ(Strip::fillHeight({nan}, 14), 0);
  EXPECT_EQ(Strip::fillHeight({-1}, 14), 0);
  MenuBarPalette palette = MenuBarPalette::make(ColorScheme::dark);
  // The last flag wins over heat and level: with it set, the bar takes the icon color. With it
  // off, the heat picks the color on the ramp, and a bar without heat gets the off color.
  EXPECT_EQ(Strip::fillColor({0.5, 0.9, HeatLevel::hot, true}, palette), palette.machineIcon);
  EXPECT_EQ(Strip::fillColor({0.5, std::nullopt, std::nullopt, false}, palette), palette.off);
  EXPECT_EQ(Strip::fillColor({0.5, 0.9, HeatLevel::hot, false}, palette), palette.rampColor(0.9));
}

TEST(StripView, RollsAndMovesOnlyWhenAsked) {
  struct Case {
    const char* name;
    bool rolls;
    bool isLive;
    bool reduceMotion;
    bool rollsDigits;
    bool movesBars;
  };
  // Digits roll whenever the strip is asked to roll, even when it is not live or motion is
  // reduced. Bars move when all three agree: rolling, live and no reduced motion.
  const Case cases[] = {
      {"status item", true, true, false, true, true},
      {"not rolling", false, true, false, false, false},
      {"not live", true, false, false, true, false},
      {"reduce motion", true, true, true, true, false},
  };
  for (const Case& c : cases) {
    MenuBarStripModel model = modelOf({number(Item::cpuLoad), bar(Item::gpuLoad)});
    model.isLive = c.isLive;
    EnvironmentValues env;
    env.reduceMotion = c.reduceMotion;
    ViewGraph graph(env);
    graph.update(Strip{model, c.rolls});
    graph.layout(graph.idealSize());
    // The probes are compared with zero, so a case says whether there is any animated part and not
    // how many.
    EXPECT_EQ(NumberRollProbe::count(graph) > 0, c.rollsDigits) << c.name;
    EXPECT_EQ(LiveLevelProbe::count(graph) > 0, c.movesBars) << c.name;
  }
}

TEST(StripView, IsHiddenFromAssistiveTechnologies) {
  RenderOptions options;
  AccessibilityNode tree = accessibilityTree(Strip{modelOf({number(Item::cpuLoad)}), true}, options);
  // The strip has a number slot, and still no leaf may reach the accessibility tree. The spoken
  // text is built separately, by MenuBarStripModel::accessibilityLabel.
  EXPECT_TRUE(tree.leaves().empty());
}

TEST(StripPictures, LayoutsInBothSchemes) {
  MockHistory mock(MockHistory::standardSeed);
  MachineEntry entry = mock.entry;
  entry.lastHeardAt = heardAt(0);
  MachineBoard live = boardOf({entry});
  // Keeps the machine info but drops the snapshot, so this strip belongs to the same machine
  // without any readings.
  MachineBoard offline = boardOf({entryOf(MachineStatus::offline, std::nullopt, entry.info)});
  MenuBarLayout bars = MenuBarLayout::preset(MenuBarStyle::bars);
  MenuBarLayout numbers = MenuBarLayout::preset(MenuBarStyle::numbers);
  // Mixes the kinds of pieces in one strip: two temperatures that share a symbol and so get
  // badges, a core group, two bars that merge, and two numbers with a divider.
  MenuBarLayout mixed({{Item::cpuTemp, Form::number, true},
                       {Item::gpuTemp, Form::number, true},
                       {Item::everyCore, Form::bar, true},
                       {Item::memoryPressure, Form::bar, true},
                       {Item::swap, Form::bar, true},
                       {Item::networkDown, Form::number, true},
                       {Item::power, Form::number, true}});
  // Each strip has its own steadier, so each shows its values as a first sample, with nothing held
  // from another layout. The empty layout is made directly by the model.
  std::vector<MenuBarStripModel> models{
      MenuBarStripSteadier().strip(live, bars, MenuBarLabels::icons),
      MenuBarStripSteadier().strip(live, numbers, MenuBarLabels::icons),
      MenuBarStripSteadier().strip(live, numbers, MenuBarLabels::words),
      MenuBarStripSteadier().strip(live, mixed, MenuBarLabels::icons),
      MenuBarStripSteadier().strip(offline, mixed, MenuBarLabels::icons),
      MenuBarStripModel::make(live, MenuBarLayout(std::vector<MenuBarEntry>{}), MenuBarLabels::icons),
  };
  View sheet = schemesSideBySide([&](ColorScheme s) {
    ViewList strips;
    // A menu bar's own background behind each strip.
    Color bar = s == ColorScheme::dark ? Color::sRGB(0.16, 0.16, 0.18) : Color::sRGB(0.93, 0.93, 0.94);
    for (const auto& m : models) strips.push_back(View(Strip{m, true}).background(bar));
    return VStack(HorizontalAlignment::leading, 10, std::move(strips));
  });
  // The test asserts that a picture was made and does not compare it with a stored one, so changes
  // in its look have to be judged by eye.
  ASSERT_FALSE(writePicture(sheet, "monitorui-menubar-strip.png").isNull());
  // The height stays 22 for all the models, the offline and the empty one included.
  for (const auto& m : models) EXPECT_EQ(idealSize(Strip{m, true}).height, 22);
}

}  // namespace
}  // namespace vorbel
