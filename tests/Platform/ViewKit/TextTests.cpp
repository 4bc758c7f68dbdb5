// Text measurement, wrapping, truncation and scaling.
#include "Platform/ViewKit/Internal/TextEngine.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <tuple>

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

std::int64_t heapInUse() {
  const struct mallinfo2 info = ::mallinfo2();
  return std::int64_t(info.uordblks + info.hblkhd);
}

// A closed window lets go of what shaping its texts taught the faces (lookup tables, shaping
// plans), not only of the shaped texts: a face shapes again the same afterwards.
TEST(TextCaches, ReleasingTheShapingTablesLetsGoOfWhatShapingLearnt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps no heap statistics of the C library";
#endif
  const FontFace& face = fontFace(Font::system(13, FontWeight::semibold));
  const QString text = QStringLiteral("Memory 0123456789 fi");
  const auto glyphs = [&] {
    std::vector<std::pair<std::uint32_t, double>> drawn;
    for (const FontFace::Glyph& glyph : *face.shape(text, true)) drawn.emplace_back(glyph.id, glyph.advance);
    return drawn;
  };
  const auto shaped = glyphs();
  releaseTextCaches();
  releaseShapingTables();
  const std::int64_t released = heapInUse();
  EXPECT_EQ(glyphs(), shaped);
  const std::int64_t learnt = heapInUse() - released;
  EXPECT_GT(learnt, 16 * 1024) << "shaping after a release learns the face again";
  releaseTextCaches();
  releaseShapingTables();
  EXPECT_LT(heapInUse(), released + learnt / 4) << "and a release lets that go again";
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

// Right-to-left text: lines read in the order the bidirectional algorithm gives.

// Code points in reverse: how a right-to-left word lies from left to right.
std::string backwards(const std::string& s) {
  std::u32string u = QString::fromStdString(s).toStdU32String();
  std::reverse(u.begin(), u.end());
  return QString::fromStdU32String(u).toStdString();
}

// The characters of a line as its glyphs lie from left to right.
std::string leftToRight(const TextLine& line) {
  EXPECT_TRUE(std::is_sorted(line.x.begin(), line.x.end())) << line.text;
  QString text = QString::fromStdString(line.text);
  QString shown;
  for (size_t i = 0; i < line.clusters.size(); ++i) {
    std::uint32_t at = line.clusters[i];
    if (i > 0 && line.clusters[i - 1] == at) continue;  // another glyph of the same character
    shown += text.mid(at, text.at(at).isHighSurrogate() ? 2 : 1);
  }
  return shown.toStdString();
}

TEST(TextDirection, WordsAndNumbersShowInReadingOrder) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;  // left to right
  };
  for (const auto& c : {
           Case{"Arabic date with Arabic-Indic digits", "٢٩ نوفمبر ٢٠٢٦", "٢٠٢٦ " + backwards("نوفمبر") + " ٢٩"},
           Case{"Arabic time", "٧:٣٠ م", "م ٧:٣٠"},
           Case{"Hebrew date with Latin digits", "29 בנוב׳ 2026", "2026 " + backwards("בנוב׳") + " 29"},
           Case{"Arabic words joined by a hyphen", "حاسوب-أحمد", backwards("أحمد") + "-" + backwards("حاسوب")},
           Case{"Arabic name in a Latin line", "Host حاسوب-أحمد is up", "Host " + backwards("حاسوب-أحمد") + " is up"},
           Case{"Arabic-Indic digits in a Latin line", "This panel is ٧٧٤ points.", "This panel is ٧٧٤ points."},
           // Arabic numbers with only neutral characters between them read as one right-to-left stretch.
           Case{"Arabic-Indic numbers side by side", "This panel is ٧٧٤ × ٦٦ points.", "This panel is ٦٦ × ٧٧٤ points."},
           Case{"Arabic-Indic numbers kept apart by a left-to-right mark", "This panel is ٧٧٤\u200E × ٦٦ points.",
                "This panel is ٧٧٤\u200E × ٦٦ points."},
           Case{"Latin", "Memory pressure 42%", "Memory pressure 42%"},
       }) {
    TextLayout l = lay(c.text, {});
    ASSERT_EQ(l.lines.size(), 1u) << c.name;
    EXPECT_EQ(l.lines[0].text, c.text) << c.name;  // the text itself stays in reading order
    EXPECT_EQ(leftToRight(l.lines[0]), c.shown) << c.name;
    for (std::uint32_t glyph : l.lines[0].glyphs) EXPECT_NE(glyph, 0u) << c.name;
  }
}

TEST(TextDirection, RightToLeftParagraphsWrapAndTruncateAtTheirEnd) {
  // Cut to one line: the start is kept on the right, the ellipsis stands at its end on the left.
  std::string name = "حاسوب أحمد محمد";
  TextLayout cut = lay(name, {idealWidth("حاسوب أحمد…"), std::nullopt}, {1});
  ASSERT_EQ(cut.lines.size(), 1u);
  EXPECT_EQ(cut.lines[0].text, "حاسوب أحمد…");
  EXPECT_EQ(leftToRight(cut.lines[0]), "…" + backwards("حاسوب أحمد"));
  // Wrapped: every line keeps the paragraph's direction, even one that starts with a Latin word.
  TextLayout wrapped = lay("حاسوب أحمد Ahmet ١٢", {idealWidth("حاسوب أحمد") + 1, std::nullopt});
  ASSERT_EQ(wrapped.lines.size(), 2u);
  EXPECT_EQ(leftToRight(wrapped.lines[0]), backwards("حاسوب أحمد"));
  EXPECT_EQ(wrapped.lines[1].text, "Ahmet ١٢");
  EXPECT_EQ(leftToRight(wrapped.lines[1]), "١٢ Ahmet");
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

// Everything a text's layout shows or sizes by, for any proposal.
void expectSameLayout(const TextLayout& a, const TextLayout& b) {
  EXPECT_EQ(a.lines, b.lines);
  EXPECT_EQ(a.size, b.size);
  EXPECT_EQ(a.pointSize, b.pointSize);
  EXPECT_EQ(a.ascent, b.ascent);
  EXPECT_EQ(a.lineHeight, b.lineHeight);
  EXPECT_EQ(a.truncated, b.truncated);
  EXPECT_EQ(a.face, b.face);
  EXPECT_EQ(a.spanSizes, b.spanSizes);
}

// A text shrunk to fit lays out, line for line and glyph for glyph, as the same text set at the
// sizes the search found: the sizes it tried on the way tell nothing of what it shows. Over texts
// of one and several styles, right to left, wrapping and cut, at widths that shrink them part way
// and past the minimum.
TEST(TextScaling, AShrunkTextIsTheTextSetAtTheSizeFound) {
  const TextStyle small{Font::system(11, FontWeight::bold)}, figure{Font::system(20, FontWeight::semibold), 0.3};
  const std::vector<std::vector<TextSpan>> texts = {
      {{"653", figure}, {"%", small}},
      {{"Performance cores", {Font::system(20)}}},
      {{"two words\nand more", small}},
      {{"\u05E9\u05DC\u05D5\u05DD 42 abc", {Font::system(13)}}},
      {{"Fan ", small}, {"1,204", figure}, {" rpm", small}},
  };
  const std::vector<TextOptions> optionSets = {{1, TruncationMode::tail, 0.5}, {2, TruncationMode::middle, 0.7}, {std::nullopt, TruncationMode::tail, 0.6}};
  for (const auto& spans : texts) {
    const double ideal = layoutText(spans, {}, {}).size.width;
    for (const TextOptions& options : optionSets) {
      for (double share : {0.9, 0.75, 0.55, 0.3}) {
        SCOPED_TRACE(spans.front().text + " at " + std::to_string(share) + ", scale " + std::to_string(options.minimumScaleFactor));
        const ProposedSize proposal{ideal * share, std::nullopt};
        const TextLayout shrunk = layoutText(spans, options, proposal);
        ASSERT_EQ(shrunk.spanSizes.size(), spans.size());
        std::vector<TextSpan> atFound = spans;
        for (std::size_t i = 0; i < spans.size(); ++i) atFound[i].style.font.size = shrunk.spanSizes[i];
        TextOptions unscaled = options;
        unscaled.minimumScaleFactor = 1;
        const TextLayout set = layoutText(atFound, unscaled, proposal);
        EXPECT_EQ(shrunk.lines, set.lines);
        EXPECT_EQ(shrunk.size, set.size);
        EXPECT_EQ(shrunk.truncated, set.truncated);
      }
    }
  }
}

// A text cut at its full size takes the largest size a halving between the minimum and the full
// size reaches at which the text, set at that size, is not cut: for texts held to one line, of one and several
// styles, with trailing spaces, tracking, tabular digits and right to left, at widths that shrink
// them part way and past the minimum.
TEST(TextScaling, AOneLineTextTakesTheLargestSizeTheHalvingFindsUncut) {
  const TextStyle small{Font::system(11, FontWeight::bold)}, figure{Font::system(20, FontWeight::semibold), 0.3};
  TextStyle digits{Font::system(17, FontWeight::semibold), 0.17};
  digits.font.monospacedDigits = true;
  const std::vector<std::vector<TextSpan>> texts = {
      {{"653", figure}, {"%", small}},
      {{"Performance cores", {Font::system(20)}}},
      {{"CPU 42 %   ", {Font::system(15)}}},
      {{"302", digits}},
      {{"\u05E9\u05DC\u05D5\u05DD 42 abc", {Font::system(13)}}},
      {{"Fan ", small}, {"1,204", figure}, {" rpm", small}},
  };
  const std::vector<TextOptions> optionSets = {{1, TruncationMode::tail, 0.5}, {1, TruncationMode::middle, 0.7}, {1, TruncationMode::head, 0.3}};
  const auto setAt = [](std::vector<TextSpan> spans, double factor) {
    for (TextSpan& span : spans) span.style.font.size *= factor;
    return spans;
  };
  for (const auto& spans : texts) {
    const double ideal = layoutText(spans, {}, {}).size.width;
    for (const TextOptions& options : optionSets) {
      TextOptions unscaled = options;
      unscaled.minimumScaleFactor = 1;
      for (double share : {0.97, 0.8, 0.62, 0.45, 0.2}) {
        SCOPED_TRACE(spans.front().text + " at " + std::to_string(share) + ", scale " + std::to_string(options.minimumScaleFactor));
        const ProposedSize proposal{ideal * share, 20.0};
        const auto uncutAt = [&](double factor) { return !layoutText(setAt(spans, factor), unscaled, proposal).truncated; };
        double lo = uncutAt(1) ? 1 : options.minimumScaleFactor, hi = 1;
        if (lo < 1 && uncutAt(lo)) {
          for (int i = 0; i < 16; ++i) {
            const double mid = (lo + hi) / 2;
            (uncutAt(mid) ? lo : hi) = mid;
          }
        }
        const TextLayout shrunk = layoutText(spans, options, proposal);
        ASSERT_EQ(shrunk.spanSizes.size(), spans.size());
        for (std::size_t i = 0; i < spans.size(); ++i) EXPECT_EQ(shrunk.spanSizes[i], spans[i].style.font.size * lo);
        const TextLayout set = layoutText(setAt(spans, lo), unscaled, proposal);
        EXPECT_EQ(shrunk.lines, set.lines);
        EXPECT_EQ(shrunk.truncated, set.truncated);
      }
    }
  }
}

// A layout made for one proposal answers another only when laying out for that one gives exactly
// the same: over texts (several paragraphs, trailing spaces, right to left, pieces in two
// styles), fonts, options and proposals around each text's own widths.
TEST(TextLayoutSharing, AProposalIsAnsweredFromAnotherOnlyWhenItLaysOutTheSame) {
  const TextStyle small{Font::system(11, FontWeight::bold)}, mono{Font::system(12, FontWeight::regular, FontDesign::monospaced), 0.5};
  TextStyle digits = mono;
  digits.font.monospacedDigits = true;
  const std::vector<std::vector<TextSpan>> texts = {
      {{"Memory pressure", {Font::system(13)}}},
      {{"12.5 GB", digits}},
      {{"", {Font::system(13)}}},
      {{"CPU 42 %  ", {Font::system(13)}}},
      {{"Fan\nspeed", small}},
      {{"two words\n\nand  \nmore", mono}},
      {{"averylongwordwithoutspaces", small}},
      {{"\u05E9\u05DC\u05D5\u05DD 42 abc", {Font::system(13)}}},
      {{"\u6E29\u5EA6 42\u00B0C", {Font::system(12)}}},
      {{"Fan ", small}, {"1,204", {Font::system(20), 0.3}}, {" rpm", small}},
  };
  const std::vector<TextOptions> optionSets = {
      {}, {1}, {2}, {0}, {1, TruncationMode::middle}, {1, TruncationMode::tail, 0.5}, {std::nullopt, TruncationMode::head, 0.7},
  };
  int shared = 0;
  for (const auto& spans : texts) {
    for (const TextOptions& options : optionSets) {
      SCOPED_TRACE(spans.front().text + " / limit " + std::to_string(options.lineLimit.value_or(-1)) + " scale " +
                   std::to_string(options.minimumScaleFactor));
      const TextLayout ideal = layoutText(spans, options, {});
      const double w = ideal.size.width, line = ideal.lineHeight;
      std::vector<std::optional<double>> widths = {std::nullopt, kInfinity, 0, 1e6, w / 2, w - 0.5, w - 2e-9, w - 1e-9, w - 1e-12, w,
                                                   w + 1e-12, w + 0.3, std::floor(w), std::ceil(w), std::floor(w * 2) / 2,
                                                   std::ceil(w * 2) / 2};
      std::vector<std::optional<double>> heights = {std::nullopt, 0, line, 2 * line - 1e-6, 2 * line, 3.5 * line, kInfinity};
      std::vector<ProposedSize> proposals;
      for (const auto& width : widths) {
        for (const auto& height : heights) proposals.push_back({width, height});
      }
      std::vector<TextLayout> layouts;
      for (const ProposedSize& p : proposals) layouts.push_back(layoutText(spans, options, p));
      for (size_t made = 0; made < proposals.size(); ++made) {
        if (layouts[made].wholeParagraphs) {
          EXPECT_TRUE(layoutServes(layouts[made], options, proposals[made]));  // it answers its own proposal
        }
        for (size_t asked = 0; asked < proposals.size(); ++asked) {
          if (!layoutServes(layouts[made], options, proposals[asked])) continue;
          SCOPED_TRACE(::testing::Message() << "made at " << proposals[made].width.value_or(-1) << " x "
                                            << proposals[made].height.value_or(-1) << ", asked at "
                                            << proposals[asked].width.value_or(-1) << " x " << proposals[asked].height.value_or(-1));
          expectSameLayout(layouts[made], layouts[asked]);
          shared += made != asked;
        }
      }
    }
  }
  EXPECT_GT(shared, 0);
}

// The ideal layout answers every width that holds the text whole, at the proposed heights alike.
TEST(TextLayoutSharing, TheIdealLayoutAnswersItsWidthAndWiderOnes) {
  const TextLayout ideal = lay("Memory pressure", {});
  for (ProposedSize p : {ProposedSize{ideal.size.width, std::nullopt}, ProposedSize{ideal.size.width, 0.0},
                         ProposedSize{std::ceil(ideal.size.width), ideal.lineHeight}, ProposedSize{kInfinity, kInfinity}}) {
    EXPECT_TRUE(layoutServes(ideal, {}, p));
  }
  EXPECT_FALSE(layoutServes(ideal, {}, {ideal.size.width - 0.01, std::nullopt}));
  EXPECT_FALSE(layoutServes(lay("Memory pressure  ", {}), {}, {500.0, std::nullopt}));  // its line keeps trailing spaces
  EXPECT_FALSE(layoutServes(lay("Memory\npressure", {}), {}, {500.0, 10.0}));  // cut to the one line its height holds
}

// A reading that changes is laid out once for all the proposals its container measures it at
// and draws it at that hold it whole; only narrower ones (a row's probe of its least width)
// lay it out apart.
TEST(TextLayoutSharing, AChangedReadingIsLaidOutOncePerWidthThatWrapsItDifferently) {
  const auto reading = [](const char* figure) { return Text(figure).monospacedDigit(); };
  struct Case {
    const char* name;
    std::function<View(View)> around;
    std::uint64_t layouts;
  };
  const Case cases[] = {
      {"alone", [](View v) { return v; }, 1},
      {"in a column", [](View v) { return View(VStack(0, {Text("title"), v})); }, 1},
      {"in a fixed frame", [](View v) { return v.frame(FixedFrame{.width = 40}); }, 1},
      {"in a row", [](View v) { return View(HStack(4, {v, Text("%")})); }, 2},
  };
  for (const Case& c : cases) {
    for (const char* next : {"34", "1234"}) {
      SCOPED_TRACE(std::string(c.name) + " to " + next);
      releaseTextCaches();  // no least width kept from earlier
      ViewGraph graph;
      QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
      QPainter painter(&image);
      graph.update(c.around(reading("12")));
      graph.layout({200, 100});
      graph.draw(painter);
      const std::uint64_t before = textsLaidOut();
      graph.update(c.around(reading(next)));
      graph.layout({200, 100});
      graph.draw(painter);
      EXPECT_EQ(textsLaidOut() - before, c.layouts);
    }
  }
}

// A kept least-width layout is what laying the text out gives, whatever was kept before it: over
// texts, styles differing in one thing each, options and heights, each asked for after all its
// neighbours were kept.
TEST(TextLayoutSharing, AKeptLeastWidthLayoutIsWhatLayingOutGives) {
  const std::vector<std::string> texts = {"Memory pressure", "12.5 GB", "", "CPU 42 %  ", "Fan\nspeed",
                                          "averylongwordwithoutspaces", "\u05E9\u05DC\u05D5\u05DD 42", "\u6E29\u5EA6 42\u00B0C"};
  const TextStyle plain{Font::system(13)};
  std::vector<std::vector<TextSpan>> variants;
  for (const std::string& text : texts) {
    TextStyle bold = plain, larger = plain, tracked = plain, mono = plain, digits = plain;
    bold.font.weight = FontWeight::bold;
    larger.font.size = 17;
    tracked.tracking = 0.5;
    mono.font.design = FontDesign::monospaced;
    digits.font.monospacedDigits = true;
    for (const TextStyle& style : {plain, bold, larger, tracked, mono, digits}) variants.push_back({{text, style}});
    variants.push_back({{text, plain}, {" MB", bold}});
  }
  const std::vector<TextOptions> optionSets = {
      {}, {1}, {2}, {1, TruncationMode::middle}, {1, TruncationMode::head}, {1, TruncationMode::tail, 0.5}, {std::nullopt, TruncationMode::tail, 0.7},
  };
  const std::vector<std::optional<double>> heights = {std::nullopt, 0, 16, 34, 40.5, kInfinity};
  for (size_t from = 0; from < variants.size(); from += 7) {  // one text's variants at a time: all of them kept
    releaseTextCaches();
    std::vector<std::tuple<const std::vector<TextSpan>*, TextOptions, ProposedSize>> asks;
    for (size_t v = from; v < from + 7; ++v) {
      for (const TextOptions& options : optionSets) {
        for (const auto& height : heights) asks.emplace_back(&variants[v], options, ProposedSize{0.0, height});
      }
    }
    ASSERT_LE(asks.size(), 300u);
    for (const auto& [spans, options, p] : asks) sharedLayout(*spans, options, p);
    for (const auto& [spans, options, p] : asks) {
      SCOPED_TRACE(::testing::Message() << (*spans)[0].text << " / " << spans->size() << " spans, weight "
                                        << int((*spans)[0].style.font.weight) << ", size " << (*spans)[0].style.font.size
                                        << ", limit " << options.lineLimit.value_or(-1) << ", mode " << int(options.truncation)
                                        << ", scale " << options.minimumScaleFactor << ", height " << p.height.value_or(-1));
      expectSameLayout(*sharedLayout(*spans, options, p), layoutText(*spans, options, p));
    }
  }
}

// A reading in a row that shows a value again, a label alike in another row, or a one-line text
// offered other heights is measured for its least width from what was kept.
TEST(TextLayoutSharing, ARowMeasuresATextItMeasuredAlikeBeforeForItsLeastWidthFromWhatWasKept) {
  const auto row = [](const char* figure) { return View(HStack(4, {Text(figure).monospacedDigit(), Text("%")})); };
  releaseTextCaches();
  ViewGraph graph;
  for (const char* figure : {"12", "34"}) {
    graph.update(row(figure));
    graph.layout({200, 100});
  }
  std::uint64_t before = textsLaidOut();
  graph.update(row("12"));
  graph.layout({200, 100});
  EXPECT_EQ(textsLaidOut() - before, 1u);

  ViewGraph another;  // its "12" and "%" were measured alike in the first graph
  before = textsLaidOut();
  another.update(row("12"));
  another.layout({200, 100});
  EXPECT_EQ(textsLaidOut() - before, 2u);  // the ideal of each

  // Held to one line, every height proposed across the row lays its texts out alike.
  another.update(row("12").lineLimit(1));
  another.layout({200, 100});
  before = textsLaidOut();
  another.layout({200, 60});
  another.layout({200, kInfinity});
  EXPECT_EQ(textsLaidOut() - before, 0u);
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

// Texts joined with +: one paragraph of pieces in their own styles.

const Font kBig = Font::system(24, FontWeight::bold);
const TextStyle kBigStyle{kBig};

double fontAscent(const Font& font) {
  const FontFace& face = fontFace(font);
  return face.ascender() * font.size / face.unitsPerEm();
}

// The text as a view sees it: laid out in an exact environment, frames in points.
struct Shown {
  ViewGraph graph;
  explicit Shown(const View& v, ProposedSize proposal = {}) : graph(exact()) {
    graph.update(v);
    Size size = graph.sizeThatFits(proposal);
    graph.layout(size);
  }
  static EnvironmentValues exact() {
    EnvironmentValues env;
    env.displayScale = 0;
    return env;
  }
  Size size() { return graph.size(); }
};

TEST(TextPieces, EachPieceMeasuresInItsOwnStyle) {
  struct Case {
    const char* name;
    Text joined;
    double width;
  };
  TextStyle tabular{Font::system(13).monospacedDigit()}, tracked{Font::system(13), 2};
  for (const auto& c : {
           Case{"font and weight", Text("Core ") + Text("42").font(kBig), idealWidth("Core ") + idealWidth("42", kBigStyle)},
           Case{"monospaced digits", Text("1111").monospacedDigit() + Text("1111"), idealWidth("1111", tabular) + idealWidth("1111")},
           Case{"tracking", Text("ab") + Text("cd").tracking(2), idealWidth("ab") + idealWidth("cd", tracked)},
       }) {
    EXPECT_NEAR(Shown(c.joined).size().width, c.width, 1e-9) << c.name;
  }
}

TEST(TextPieces, PiecesShareOneBaselineOnALineAsTallAsTheTallest) {
  TextLayout l = layoutText({{"Fan ", {Font::system(11)}}, {"1,204", kBigStyle}, {" rpm", {Font::system(11)}}}, {}, {});
  ASSERT_EQ(l.lines.size(), 1u);
  EXPECT_DOUBLE_EQ(l.lines[0].ascent, fontAscent(kBig));
  EXPECT_DOUBLE_EQ(l.size.height, lay("1", {}, {}, kBigStyle).lineHeight);
  EXPECT_EQ((std::set<std::uint16_t>(l.lines[0].spans.begin(), l.lines[0].spans.end())), (std::set<std::uint16_t>{0, 1, 2}));

  // In a row aligned on baselines the joined text's baseline is the big piece's.
  Shown row(HStack(VerticalAlignment::firstTextBaseline, 0, {
      (Text("Fan ").font(Font::system(11)) + Text("1,204").font(kBig)).accessibilityIdentifier("joined"),
      Text("rpm").font(Font::system(9)).accessibilityIdentifier("unit")}));
  EXPECT_NEAR(row.graph.frameOf("joined")->minY() + fontAscent(kBig),
              row.graph.frameOf("unit")->minY() + fontAscent(Font::system(9)), 1e-9);
}

TEST(TextPieces, WrappingAndTruncationRunOverTheWhole) {
  Text joined = Text("Memory pressure ") + Text("is high").font(kBig);
  double full = Shown(joined).size().width;
  // Wrapped: the break falls between words of different pieces; each line as tall as its pieces.
  TextLayout wrapped = layoutText({{"Memory pressure ", {Font::system(13)}}, {"is high", kBigStyle}}, {},
                                  {idealWidth("Memory pressure") + 1, std::nullopt});
  ASSERT_EQ(wrapped.lines.size(), 2u);
  EXPECT_EQ(wrapped.lines[1].text, "is high");
  EXPECT_DOUBLE_EQ(wrapped.lines[1].top, wrapped.lines[0].height);
  EXPECT_GT(wrapped.lines[1].height, wrapped.lines[0].height);
  // One line allowed: cut at the end, the ellipsis in the style of the piece it follows.
  TextLayout cut = layoutText({{"Memory pressure ", {Font::system(13)}}, {"is high", kBigStyle}}, {1}, {full - 10, std::nullopt});
  ASSERT_EQ(cut.lines.size(), 1u);
  EXPECT_TRUE(cut.truncated);
  EXPECT_EQ(cut.lines[0].text.substr(cut.lines[0].text.size() - 3), "…");
  EXPECT_EQ(cut.lines[0].spans.back(), 1);
  EXPECT_LE(cut.size.width, full - 10 + 1e-9);
  // Scaling down shrinks every piece alike.
  TextLayout scaled = layoutText({{"Memory pressure ", {Font::system(13)}}, {"is high", kBigStyle}}, {1, TruncationMode::tail, 0.5},
                                 {full * 0.8, std::nullopt});
  EXPECT_FALSE(scaled.truncated);
  EXPECT_NEAR(scaled.spanSizes[1] / scaled.spanSizes[0], 24.0 / 13, 1e-9);
}

TEST(TextPieces, AModifierOnTheWholeStylesOnlyPiecesWithoutTheirOwn) {
  Text joined = (Text("A").font(kBig) + Text("b")).font(Font::system(9)).foregroundStyle(Color::sRGB(1, 0, 0));
  ASSERT_EQ(joined.pieces().size(), 2u);
  EXPECT_EQ(joined.pieces()[0].font, kBig);
  EXPECT_EQ(joined.pieces()[1].font, Font::system(9));
  EXPECT_EQ(joined.string(), "Ab");
  // A single text's modifier still replaces what it set.
  EXPECT_EQ(Text("x").font(kBig).font(Font::system(9)).attributes().font, Font::system(9));
}

TEST(TextPieces, TheScreenReaderReadsTheJoinedTextAsWritten) {
  Shown shown(Text("**CPU** ") + Text("<b>42</b>").font(kBig));
  EXPECT_EQ(shown.graph.accessibilityTree().children.at(0).label, "**CPU** <b>42</b>");
}

// A picture: a black "H" then a big red "H", standing on one baseline.
TEST(TextPieces, APictureDrawsEachPieceInItsColourOnOneBaseline) {
  RenderOptions options;
  options.scale = 2;
  options.environment.colorScheme = ColorScheme::light;
  QImage image = renderImage(Text("H") + Text("H").font(Font::system(26)).foregroundStyle(Color::sRGB(1, 0, 0)), options);
  ASSERT_FALSE(image.isNull());
  // Rightmost black column, leftmost red column, and the lowest inked row of each.
  int lastBlack = -1, firstRed = image.width(), blackBottom = -1, redBottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      QColor c = image.pixelColor(x, y);
      if (c.alpha() < 200) continue;
      bool red = c.red() > 200 && c.green() < 60;
      bool black = c.red() < 60 && c.green() < 60;
      if (black) lastBlack = std::max(lastBlack, x), blackBottom = y;
      if (red) firstRed = std::min(firstRed, x), redBottom = y;
    }
  }
  ASSERT_GE(lastBlack, 0);
  ASSERT_GE(redBottom, 0);
  EXPECT_LT(lastBlack, firstRed);
  EXPECT_NEAR(blackBottom, redBottom, 1);  // both stand on the baseline
}

}  // namespace
}  // namespace vorbel
