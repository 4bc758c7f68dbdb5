// Text measurement, wrapping, truncation and scaling.
#include "Platform/ViewKit/Internal/TextEngine.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

TextLayout lay(const std::string& s, ProposedSize p, TextOptions o = {}, TextStyle style = {Font::system(13), 0}) {
  return layoutText(s, style, o, p);
}
double idealWidth(const std::string& s, TextStyle style = {Font::system(13), 0}) {
  return lay(s, {}, {}, style).size.width;
}

TEST(TextMeasure, IdealSizeIsOneLineOfTheStringWidth) {
  TextLayout l = lay("Memory pressure", {});
  ASSERT_EQ(l.lines.size(), 1u);
  EXPECT_GT(l.size.width, 60);
  EXPECT_LT(l.size.width, 120);
  EXPECT_DOUBLE_EQ(l.size.height, l.lineHeight);
  // A width at least the ideal one changes nothing; text never grows to fill it.
  EXPECT_EQ(lay("Memory pressure", {500.0, std::nullopt}).size, l.size);
  EXPECT_EQ(lay("", {}).size, (Size{0, 0}));
}

TEST(TextMeasure, WeightsAndDesignsChangeWidths) {
  EXPECT_GT(idealWidth("Wake", {Font::system(13, FontWeight::bold)}), idealWidth("Wake"));
  TextStyle mono{Font::system(13, FontWeight::regular, FontDesign::monospaced)};
  EXPECT_DOUBLE_EQ(idealWidth("iiii", mono), idealWidth("MMMM", mono));
}

TEST(TextMeasure, MonospacedDigitsGiveEveryDigitTheSameWidth) {
  TextStyle tabular{Font::system(20).monospacedDigit()};
  EXPECT_DOUBLE_EQ(idealWidth("1111", tabular), idealWidth("8888", tabular));
  EXPECT_NE(idealWidth("1111"), idealWidth("8888"));
}

TEST(TextMeasure, TrackingAddsAfterEveryCharacter) {
  TextStyle tracked{Font::system(28), 0.28};
  EXPECT_NEAR(idealWidth("42.5", tracked), idealWidth("42.5", {Font::system(28)}) + 4 * 0.28, 1e-9);
}

TEST(TextMeasure, StringsAreNeverReadAsMarkup) {
  TextLayout l = lay("**bold** <b>x</b> [link](u)", {});
  EXPECT_EQ(l.lines[0].text, "**bold** <b>x</b> [link](u)");
  ViewGraph g;
  g.update(Text("**bold**"));
  g.layout(g.idealSize());
  EXPECT_EQ(g.accessibilityTree().children.at(0).label, "**bold**");
}

TEST(TextWrap, WrapsAtWordsWithinTheWidth) {
  std::string s = "How fast this Mac runs an Ollama model.";
  double full = idealWidth(s);
  TextLayout l = lay(s, {full / 2 + 5, std::nullopt});
  ASSERT_GE(l.lines.size(), 2u);
  for (const auto& line : l.lines) EXPECT_LE(line.width, full / 2 + 5);
  EXPECT_DOUBLE_EQ(l.size.height, l.lineHeight * double(l.lines.size()));
  EXPECT_EQ(l.lines[0].text.back(), s[l.lines[0].text.size() - 1]);  // no hyphen or ellipsis added
  // Explicit line breaks always start a new line.
  EXPECT_EQ(lay("a\nb", {}).lines.size(), 2u);
}

TEST(TextWrap, AFixedWidthBreaksBetweenWordsAndReportsEveryLine) {
  double firstTwo = idealWidth("alpha beta");
  EnvironmentValues exact;
  exact.displayScale = 0;  // the frame is compared with the text's exact height
  ViewGraph g(exact);
  g.update(VStack(0, {Text("alpha beta gamma").accessibilityIdentifier("t").frame({.width = firstTwo + 1})}));
  g.layout(g.idealSize());
  TextLayout l = lay("alpha beta gamma", {firstTwo + 1, std::nullopt});
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.lines[0].text, "alpha beta");
  EXPECT_EQ(l.lines[1].text, "gamma");
  EXPECT_DOUBLE_EQ(g.frameOf("t")->height(), 2 * l.lineHeight);
  EXPECT_DOUBLE_EQ(g.idealSize().height, 2 * l.lineHeight);
}

TEST(TextFallback, CharactersTheFontLacksComeFromFallbackFaces) {
  for (std::string s : {"漢字かな한글", "Safari 🙂", "Ελληνικά → ✓"}) {
    TextLayout l = lay(s, {});
    ASSERT_EQ(l.lines.size(), 1u) << s;
    for (std::uint32_t glyph : l.lines[0].glyphs) EXPECT_NE(glyph, 0u) << s;  // no missing-glyph boxes
    EXPECT_EQ(lay(s, {}).size, l.size);  // measured the same every time
  }
  TextLayout cjk = lay("漢字", {});
  EXPECT_NE(cjk.lines[0].faces[0], cjk.face);
  EXPECT_GT(cjk.size.width, 20);
  // Latin text stays in the font itself.
  TextLayout latin = lay("Mail", {});
  for (const FontFace* f : latin.lines[0].faces) EXPECT_EQ(f, latin.face);
  // Fallback text wraps like any other.
  TextLayout wrapped = lay("漢字 漢字 漢字", {cjk.size.width + 1, std::nullopt});
  EXPECT_EQ(wrapped.lines.size(), 3u);
}

TEST(TextWrap, AProposedHeightLimitsTheLines) {
  std::string s = "one two three four five six seven eight nine ten";
  TextLayout one = lay(s, {60.0, std::nullopt});
  TextLayout l = lay(s, {60.0, one.lineHeight * 2.5});
  EXPECT_EQ(l.lines.size(), 2u);
  EXPECT_TRUE(l.truncated);
}

TEST(TextTruncation, EachModeCutsWhereItSays) {
  std::string s = "abcdefghijklmnopqrstuvwxyz";
  double width = idealWidth("abcdefghij…");
  struct Case {
    TruncationMode mode;
    std::string starts, ends;
  };
  for (const auto& c : {Case{TruncationMode::tail, "abcdefghij", "…"}, Case{TruncationMode::head, "…", "z"},
                        Case{TruncationMode::middle, "abc", "xyz"}}) {
    TextLayout l = lay(s, {width, std::nullopt}, {1, c.mode, 1});
    ASSERT_EQ(l.lines.size(), 1u);
    const std::string& t = l.lines[0].text;
    EXPECT_EQ(t.rfind(c.starts, 0), 0u) << t;
    EXPECT_EQ(t.substr(t.size() - c.ends.size()), c.ends) << t;
    EXPECT_NE(t.find("…"), std::string::npos) << t;
    EXPECT_LE(l.size.width, width + 1e-9);
  }
}

TEST(TextTruncation, LineLimitCutsTheLastLineAllowed) {
  std::string s = "one two three four five six seven eight";
  TextLayout l = lay(s, {70.0, std::nullopt}, {2});
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.lines[1].text.substr(l.lines[1].text.size() - 3), "…");
  // More paragraphs than lines allowed: the last line shown says there is more.
  TextLayout p = lay("first\nsecond", {}, {1});
  ASSERT_EQ(p.lines.size(), 1u);
  EXPECT_EQ(p.lines[0].text, "first…");
}

TEST(TextScaling, MinimumScaleFactorShrinksBeforeTruncating) {
  std::string s = "Performance cores";
  double full = idealWidth(s, {Font::system(20)});
  TextLayout l = lay(s, {full * 0.8, std::nullopt}, {1, TruncationMode::tail, 0.5}, {Font::system(20)});
  EXPECT_FALSE(l.truncated);
  EXPECT_LT(l.pointSize, 20 * 0.81);
  EXPECT_GE(l.pointSize, 20 * 0.78);
  EXPECT_LE(l.size.width, full * 0.8 + 1e-9);
  // Below the minimum scale it truncates at the minimum size.
  TextLayout t = lay(s, {full * 0.3, std::nullopt}, {1, TruncationMode::tail, 0.5}, {Font::system(20)});
  EXPECT_TRUE(t.truncated);
  EXPECT_DOUBLE_EQ(t.pointSize, 10);
}

TEST(TextView, EnvironmentSettingsReachTheText) {
  ViewGraph narrow;
  narrow.update(Text("A caption that is far too long").lineLimit(1).font(Font::system(12)));
  Size s = narrow.sizeThatFits({60.0, std::nullopt});
  EXPECT_LE(s.width, 60);
  EXPECT_DOUBLE_EQ(s.height, lay("x", {}, {}, {Font::system(12)}).lineHeight);
  // The text's own font wins over the environment's.
  ViewGraph own;
  own.update(View(Text("Hi").font(Font::system(30))).font(Font::system(10)));
  EXPECT_DOUBLE_EQ(own.idealSize().width, idealWidth("Hi", {Font::system(30)}));
}

}  // namespace
}  // namespace vorbel
