// State styles: the fixed looks, the derived machine, memory and power styles, the cause words,
// and how StateMark and StateGlyph draw them.
#include "MonitorUI/Theme/StateMark.h"
#include "MonitorUI/Theme/StateStyle.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

// Compares styles with the theme's colours and fixed words, then builds marks and glyphs from them
// and checks ideal size, accessibility leaves and painted pixels. Dark serves as the common
// scheme, and one light style is compared with it to show that the remaining fields agree. The two
// helpers lay out or render the view they are given afresh, so the tests share no state.
constexpr ColorScheme kDark = ColorScheme::dark;
using Word = std::optional<std::string>;

TEST(StateStyles, FixedStyles) {
  const Theme::Colors& c = Theme::colors(kDark);
  struct Case {
    const StateStyle& style;
    Color color, tint;
    Word word;
    const char* symbol;
    // Grows with the level: 1/3 for calm, 2/3 for warm and 1 for hot. The styles without a level
    // have 0.
    double fill;
    bool hollow, drawsShape;
  };
  for (const Case& k : {
           Case{StateStyle::calm(kDark), c.calm, c.calmTint, "Calm", "checkmark.circle", 1.0 / 3, false, true},
           Case{StateStyle::warm(kDark), c.warm, c.warmTint, "Warm", "exclamationmark.triangle.fill", 2.0 / 3, false, true},
           Case{StateStyle::hot(kDark), c.hot, c.hotTint, "Hot", "exclamationmark.octagon.fill", 1, false, true},
           Case{StateStyle::noReading(kDark), c.off, c.offTint, std::nullopt, "minus.circle", 0, false, true},
           Case{StateStyle::offline(kDark), c.off, c.offTint, "Offline", "circle.dashed", 0, false, true},
           Case{StateStyle::waiting(kDark), c.off, c.offTint, "Waiting", "hourglass", 0, false, true},
           Case{StateStyle::oldReading(kDark), c.off, Color::clear(), std::nullopt, "clock", 0, true, true},
           Case{StateStyle::plain(kDark), c.text2, c.offTint, std::nullopt, "circle", 0, false, false},
       }) {
    // The whole struct is compared, so the two fields the table leaves out are held to false and
    // empty as well.
    EXPECT_EQ(k.style, (StateStyle{k.color, k.tint, k.word, k.symbol, k.fill, false, std::nullopt, k.hollow, k.drawsShape}))
        << k.symbol;
  }
  // The light scheme's styles differ only in colour.
  StateStyle light = StateStyle::warm(ColorScheme::light);
  EXPECT_EQ(light.color, Theme::colors(ColorScheme::light).warm);
  // light is a copy, so the shared style stays as it was. With both colours swapped for the dark
  // ones, equality shows that the other fields match.
  light.color = c.warm;
  light.tint = c.warmTint;
  EXPECT_EQ(light, StateStyle::warm(kDark));
}

TEST(StateStyles, LevelsAndReadings) {
  EXPECT_EQ(StateStyle::reading(std::nullopt, kDark), StateStyle::noReading(kDark));
  EXPECT_EQ(StateStyle::noReading(kDark).word, std::nullopt);
  EXPECT_EQ(StateStyle::noReading(kDark).compactWord(), std::nullopt);
  EXPECT_EQ(StateStyle::reading(HeatLevel::hot, kDark), StateStyle::hot(kDark));
  EXPECT_EQ(color(HeatLevel::warm, kDark), Theme::colors(kDark).warm);
  EXPECT_EQ(tint(HeatLevel::calm, kDark), Theme::colors(kDark).calmTint);
}

TEST(StateStyles, MachineHeatNamesItsCause) {
  // A cause changes the words but not the look: colour and symbol stay those of warm.
  StateStyle memory = StateStyle::of(MachineHeatReading{HeatLevel::warm, StatusCause::memory}, kDark);
  EXPECT_EQ(memory.color, Theme::colors(kDark).warm);
  EXPECT_EQ(memory.word, "Memory tight");
  EXPECT_EQ(memory.shortWord, "Tight");
  // With a short word present, the compact form is that word and not "Memory tight".
  EXPECT_EQ(memory.compactWord(), "Tight");
  EXPECT_EQ(memory.symbolName, "exclamationmark.triangle.fill");
  EXPECT_TRUE(memory.namesCause);

  StateStyle thermal = StateStyle::of(MachineHeatReading{HeatLevel::hot, StatusCause::thermalPressure}, kDark);
  EXPECT_EQ(thermal.word, "Thermal pressure");
  EXPECT_EQ(thermal.shortWord, "Thermal");
  EXPECT_EQ(thermal.color, Theme::colors(kDark).hot);

  // Temperature as the cause adds no words, so the result equals the ordinary calm style in full.
  EXPECT_EQ(StateStyle::of(MachineHeatReading{HeatLevel::calm, StatusCause::temperature}, kDark), StateStyle::calm(kDark));
}

TEST(StateStyles, MemoryAndPowerWords) {
  struct Case {
    HeatLevel level;
    const char* memory;
    const char* power;
    Word causeWord;
  };
  // Memory has a long and a short wording: at warm the cause word is "Memory tight", while the
  // memory style's word and the short cause word are both "Tight".
  for (const Case& c : {Case{HeatLevel::calm, "Normal", "Low", "Memory normal"},
                        Case{HeatLevel::warm, "Tight", "High", "Memory tight"},
                        Case{HeatLevel::hot, "Critical", "Near peak", "Memory critical"}}) {
    StateStyle memory = StateStyle::memory(c.level, kDark), power = StateStyle::power(c.level, kDark);
    EXPECT_EQ(memory.word, c.memory);
    EXPECT_EQ(power.word, c.power);
    EXPECT_FALSE(power.namesCause);
    // Power replaces the word alone here: "Near peak" has the symbol and colour of the hot style.
    EXPECT_EQ(power.symbolName, StateStyle::of(c.level, kDark).symbolName);
    EXPECT_EQ(power.color, StateStyle::of(c.level, kDark).color);
    EXPECT_EQ(word(StatusCause::temperature, c.level), std::nullopt);
    EXPECT_EQ(shortWord(StatusCause::temperature, c.level), std::nullopt);
    EXPECT_EQ(word(StatusCause::memory, c.level), c.causeWord);
    EXPECT_EQ(shortWord(StatusCause::memory, c.level), c.memory);
    // Unlike memory, thermal pressure is worded the same at calm, warm and hot.
    EXPECT_EQ(word(StatusCause::thermalPressure, c.level), "Thermal pressure");
    EXPECT_EQ(shortWord(StatusCause::thermalPressure, c.level), "Thermal");
  }
}

// The graph has to be given the view before it can measure it, and it lives for this one call.
Size idealSize(const View& v) {
  ViewGraph g;
  g.update(v);
  return g.idealSize();
}

TEST(StateMarks, WordsPillsAndAccessibility) {
  // The plain style draws no shape and has no word, and this mark is no pill, so it takes no room
  // at all.
  StateMark plain{StateStyle::plain(kDark), std::nullopt, 13, false, 24, 10, std::nullopt, true};
  EXPECT_EQ(idealSize(plain), (Size{0, 0}));
  EXPECT_TRUE(accessibilityTree(plain).leaves().empty());

  StateMark hot{StateStyle::hot(kDark), std::nullopt, 13, true, 24, 10, std::nullopt, true};
  auto tree = accessibilityTree(hot);
  ASSERT_EQ(tree.leaves().size(), 1u);
  EXPECT_EQ(tree.leaves()[0]->label, "Hot");
  // The height comes from the mark's own field of 24, not from the height of its text.
  EXPECT_EQ(idealSize(hot).height, 24);
  // The word override replaces the style's word; without showsWord only the symbol remains.
  StateMark named = hot;
  named.word = "Very hot";
  EXPECT_EQ(accessibilityTree(named).leaves()[0]->label, "Very hot");
  StateMark bare = hot;
  bare.showsWord = false;
  bare.isPill = false;
  EXPECT_TRUE(accessibilityTree(bare).leaves().empty());
  // The pill's side padding accounts for 2 * 10 = 20. Being narrower by more than that shows that
  // the word is gone too.
  EXPECT_LT(idealSize(bare).width, idealSize(hot).width - 20);
}

// Tests alpha rather than colour, so a white symbol counts as drawn. A picture without pixels
// gives true.
bool drawsNothing(const View& v) {
  QImage image = renderImage(v);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).alpha() != 0) return false;
  return true;
}

TEST(StateMarks, GlyphsKeepTheRoomOfTheHotSymbol) {
  Size room = idealSize(StateGlyph{HeatLevel::hot, std::nullopt, 14, Color::white()});
  // Rules out that the sizes compared below are equal merely because they are all zero.
  EXPECT_GT(room.width, 0);
  for (std::optional<HeatLevel> level : {std::optional<HeatLevel>(), std::optional(HeatLevel::calm), std::optional(HeatLevel::warm)})
    EXPECT_EQ(idealSize(StateGlyph{level, std::nullopt, 14, Color::white()}), room);
  // Calm without a symbol name paints nothing yet keeps its room, so a row doesn't shift when the
  // level changes. Given a name, as in the next check, calm paints that symbol.
  EXPECT_TRUE(drawsNothing(StateGlyph{HeatLevel::calm, std::nullopt, 14, Color::white()}));
  EXPECT_FALSE(drawsNothing(StateGlyph{HeatLevel::calm, "cpu", 14, Color::white()}));
  EXPECT_FALSE(drawsNothing(StateGlyph{HeatLevel::warm, std::nullopt, 14, Color::white()}));
  // Even a hot glyph has no accessibility leaf, so the spoken state has to come from the view
  // around it.
  EXPECT_TRUE(accessibilityTree(StateGlyph{HeatLevel::hot, std::nullopt, 14, Color::white()}).leaves().empty());
}

}  // namespace
}  // namespace vorbel
