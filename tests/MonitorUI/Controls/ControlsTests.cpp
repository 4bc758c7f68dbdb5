// Buttons and their title rule, the size slider, the speed-test entry, proportional columns
// and the fitting caption.
#include "MonitorUI/Controls/AppButton.h"
#include "MonitorUI/Controls/ProportionalColumns.h"
#include "MonitorUI/Controls/SizeSlider.h"
#include "Platform/ViewKit/Interaction.h"
#include "MonitorUI/Controls/SpeedTestEntry.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using Problem = std::optional<std::string>;

// A nullopt problem means the title passes; otherwise the exact message is compared, including the
// word it quotes. Position decides how a small word is judged: "the" must be capitalized as the
// first or last word but stay lower case in between, so "Show the Models" passes while "the
// Models" and "Models to the" fail, the latter only for its last word.
TEST(ButtonTitles, TitleCaseAndTheOneCharacterEllipsis) {
  struct Case {
    const char* title;
    Problem problem;
  };
  for (const Case& c : {
           Case{"Open Login Items\u2026", std::nullopt},
           Case{"Open Login Items...", "Use \u2026 (one character), not three dots"},
           Case{"Run Speed Test\u2026", std::nullopt},
           Case{"the Models", "Title case: capitalize \u201Cthe\u201D"},
           Case{"Show The Models", "Title case: keep \u201CThe\u201D lower case"},
           Case{"Show the Models", std::nullopt},
           Case{"Models to the", "Title case: capitalize \u201Cthe\u201D"},
           Case{"Keep 4 GB free", "Title case: capitalize \u201Cfree\u201D"},
           Case{"Keep 4 GB Free", std::nullopt},
           Case{"Add 8188 #ports", std::nullopt},  // digits and symbols are never reported
           Case{"", std::nullopt},
           Case{"   ", std::nullopt},
           Case{"Show  the   Models", std::nullopt},  // runs of spaces separate words like one
           Case{"\u2026more", "Title case: capitalize \u201Cmore\u201D"},
           Case{"\u00C9diter Les R\u00E9glages", std::nullopt},
           Case{"\u00E9diter", "Title case: capitalize \u201C\u00E9diter\u201D"},
           Case{"E\u0301dit", std::nullopt},  // a capital with a combining accent is one upper-case character
           Case{"\u01C5ungla", "Title case: capitalize \u201C\u01C5ungla\u201D"},  // title-case letter: not upper case
       })
    EXPECT_EQ(AppButton::titleProblem(c.title), c.problem) << c.title;
}

// Measures in a new graph on each call, so no layout state carries over from one expectation to
// the next. Without an `env` argument the view sees default environment values.
Size idealSize(const View& v, EnvironmentValues env = {}) {
  ViewGraph g(env);
  g.update(v);
  return g.idealSize();
}

// Fills in the constructor arguments the tests don't vary; a test that needs a symbol, an on state
// or full width sets that field on the returned value.
AppButton button(std::string title, AppButton::Size size, AppButton::Role role = AppButton::Role::plain) {
  return AppButton(std::move(title), size, role, std::nullopt, std::nullopt, false, false, false, [] {});
}

TEST(Buttons, HeightsBySize) {
  EXPECT_EQ(idealSize(button("Quit", AppButton::Size::compact)).height, 24);
  AppButton big = button("Quit", AppButton::Size::compact);
  // A symbol and the on state must not make a compact button taller, or a row mixing such buttons
  // would become uneven.
  big.symbol = "cpu";
  big.isOn = true;
  EXPECT_EQ(idealSize(big).height, 24);
  // The regular height is a minimum, not an exact size, hence the comparison with GE where the
  // compact size is checked for equality.
  EXPECT_GE(idealSize(button("Quit", AppButton::Size::regular)).height, AppButton::regularHeight);
  // The width follows the content, or the offer when the button fills it.
  AppButton wide = button("Quit", AppButton::Size::regular);
  wide.fillsWidth = true;
  ViewGraph g;
  g.update(wide);
  EXPECT_EQ(g.sizeThatFits(ProposedSize{300.0, 100.0}).width, 300);
}

// The third argument of `paint` is the state flag. It changes both colours of a prominent button.
// A plain button with the flag set differs by size: regular takes `text1`, compact a neutral of
// 0.9.
TEST(Buttons, ColoursByRoleAndState) {
  for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
    const Theme::Colors& c = Theme::colors(scheme);
    using R = AppButton::Role;
    using S = AppButton::Size;
    EXPECT_EQ(AppButton::paint(R::prominent, S::regular, false, scheme), (AppButton::Paint{c.button, c.text2}));
    EXPECT_EQ(AppButton::paint(R::prominent, S::regular, true, scheme), (AppButton::Paint{c.text1, c.chartWell}));
    EXPECT_EQ(AppButton::paint(R::plain, S::regular, true, scheme), (AppButton::Paint{c.button, c.text1}));
    EXPECT_EQ(AppButton::paint(R::plain, S::compact, true, scheme).foreground, Theme::neutral(scheme, 0.9));
    EXPECT_EQ(AppButton::paint(R::plain, S::compact, false, scheme).foreground, c.text2);
    // A quiet button has no first colour even with the flag set; the empty optional is distinct
    // from any colour of the theme.
    EXPECT_EQ(AppButton::paint(R::quiet, S::compact, true, scheme), (AppButton::Paint{std::nullopt, c.text2}));
  }
}

// Both symbols are set so that the single leaf proves they add no elements or words of their own
// to what is read out.
TEST(Buttons, ReadAsTheirTitleWithTheButtonTrait) {
  AppButton b = button("Run Speed Test\u2026", AppButton::Size::regular);
  b.symbol = "bolt.fill";
  b.trailingSymbol = "chevron.down";
  auto tree = accessibilityTree(b);
  auto leaves = tree.leaves();
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0]->label, "Run Speed Test\u2026");
  EXPECT_TRUE(hasTrait(leaves[0]->traits, AccessibilityTrait::isButton));
}

// The fraction is the distance from the low end over the length of the range, held within 0 and 1.
// For 120 in 40 to 200 that is 80 / 160 = 0.5; 20 would give -0.125 and becomes 0, and 300 would
// give 1.625 and becomes 1.
TEST(SizeSliders, FractionAndWrittenValue) {
  struct Case {
    int percent;
    PercentRange range;
    double fraction;
  };
  for (Case c : {Case{40, {40, 200}, 0}, Case{200, {40, 200}, 1}, Case{120, {40, 200}, 0.5},
                 Case{80, {80, 80}, 0},  // equal ends: no division by zero
                 Case{20, {40, 200}, 0}, Case{300, {40, 200}, 1}})
    EXPECT_DOUBLE_EQ(SizeSlider::fraction(c.percent, c.range), c.fraction) << c.percent;
  struct Rounding {
    double value;
    int percent;
  };
  // Halves round away from zero. 42.5 to 43 rules out rounding to the even neighbour, which gives
  // 42, and -0.5 to -1 rules out adding a half and taking the floor, which gives 0.
  for (Rounding r : {Rounding{42.5, 43}, Rounding{42.4, 42}, Rounding{-0.5, -1}, Rounding{99.5, 100}})
    EXPECT_EQ(SizeSlider::percentFromSliderValue(r.value), r.percent) << r.value;
}

TEST(SizeSliders, DrawnKnobMeetsTheEndOfTheFill) {
  struct Case {
    int percent;
    PercentRange range;
  };
  for (Case c : {Case{40, {40, 200}}, Case{200, {40, 200}}, Case{80, {80, 80}}}) {
    SizeSlider slider("Text size", "textformat.size", Binding<int>::constant(c.percent), c.range, 10, true, true);
    ViewGraph g;
    g.update(slider);
    g.layout(g.idealSize());
    EXPECT_EQ(g.size().height, 44);
    auto track = g.frameOf("sizeSlider.track"), fill = g.frameOf("sizeSlider.fill"), knob = g.frameOf("sizeSlider.knob");
    ASSERT_TRUE(track && fill && knob);
    // The fill ends under the middle of the knob, so no gap can show between them at either end of
    // the range.
    EXPECT_NEAR(knob->midX(), fill->maxX(), 1e-9);
    // The branch follows the computed fraction, not the percent, so the range with equal ends, 80
    // to 80, is checked as the low end. There the fill is still 10 wide, because it reaches the
    // knob's centre.
    if (SizeSlider::fraction(c.percent, c.range) == 0) {
      EXPECT_NEAR(knob->minX(), track->minX(), 1e-9);
      EXPECT_NEAR(fill->width(), 10, 1e-9);
    } else {
      EXPECT_NEAR(knob->maxX(), track->maxX(), 1e-9);
    }
  }
  SizeSlider slider("Text size", "textformat.size", Binding<int>::constant(80), {40, 200}, 10, true, false);
  auto tree = accessibilityTree(slider);
  auto leaves = tree.leaves();
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0]->label, "Text size");
  EXPECT_EQ(leaves[0]->value, "80 percent");
}

TEST(SizeSliders, TheInteractiveSliderWritesWholePercentsWithinTheRange) {
  int percent = 80;
  // The binding reads and writes the local `percent` by reference, so that variable must outlive
  // the slider and the graph holding it.
  Binding<int> bound([&] { return percent; }, [&](int v) { percent = v; });
  SizeSlider slider("Text size", "textformat.size", bound, {40, 200}, 10, false, false);
  ViewGraph g;
  g.update(slider);
  g.layout(g.idealSize());
  const auto area = g.frameOf("sizeSlider.slider");
  ASSERT_TRUE(area);
  const double y = area->midY();
  // A click: press and release at the same point, so each call is a complete gesture before the
  // next begins.
  auto pressAt = [&](double x) {
    g.handlePointer({.kind = PointerEvent::Kind::press, .location = {x, y}});
    g.handlePointer({.kind = PointerEvent::Kind::release, .location = {x, y}});
  };
  pressAt(area->maxX() - 2);
  EXPECT_EQ(percent, 200);
  // The value is still 200 from the press before, so a press wrongly taken by the slider would
  // show as a change towards 40.
  pressAt(area->minX() - 4);
  EXPECT_EQ(percent, 200) << "a press on the low-end symbol is not on the slider";
  pressAt(area->minX() + 2);
  EXPECT_EQ(percent, 40);
  // The exact value near the middle depends on the slider's geometry, so only the open range and
  // the step are checked. The remainder test works because the low end, 40, is itself a multiple
  // of 10.
  pressAt(area->midX() + 3);
  EXPECT_GT(percent, 40);
  EXPECT_LT(percent, 200);
  EXPECT_EQ(percent % 10, 0) << "the slider moves by its step";
}

// A view that offers the speed test only where an action is installed.
struct SpeedTestButton {
  // With no fields any two of these are equal; what is shown depends on the environment alone,
  // read in `body`.
  bool operator==(const SpeedTestButton&) const = default;
  View body(BodyContext& cx) const {
    if (!cx.environment().get<OpenSpeedTestKey>()) return EmptyView();
    return Text(SpeedTestEntry::tileButton);
  }
};

TEST(SpeedTestEntries, ShownOnlyWhereAnActionIsInstalled) {
  EXPECT_EQ(std::string(SpeedTestEntry::settingsButton), "Run Speed Test\u2026");
  EXPECT_FALSE(AppButton::titleProblem(SpeedTestEntry::tileButton));
  EXPECT_FALSE(AppButton::titleProblem(SpeedTestEntry::settingsButton));
  std::function<void()> open = [] {};
  EXPECT_EQ(idealSize(SpeedTestButton{}), (Size{0, 0}));
  EXPECT_GT(idealSize(View(SpeedTestButton{}).environment<OpenSpeedTestKey>(open)).width, 0);
  // The value set nearest the view wins: the inner nullopt hides the action that the surrounding
  // stack installs.
  View removedInside = View(SpeedTestButton{}).environment<OpenSpeedTestKey>(std::nullopt);
  EXPECT_EQ(idealSize(VStack({removedInside}).environment<OpenSpeedTestKey>(open)), (Size{0, 0}));
}

// Lays out coloured columns under ProportionalColumns and reads back their frames.
std::vector<Rect> columns(const ProportionalColumns& layout, std::size_t count, Size size) {
  // A plain colour has no size of its own and takes what it is offered, so the frames read back
  // are the layout's own shares.
  ViewList children;
  for (std::size_t i = 0; i < count; ++i)
    children.push_back(View(Color::white()).accessibilityIdentifier("column" + std::to_string(i)));
  ViewGraph g;
  g.update(layout(children));
  g.layout(size);
  std::vector<Rect> frames;
  for (std::size_t i = 0; i < count; ++i) frames.push_back(*g.frameOf("column" + std::to_string(i)));
  return frames;
}

TEST(ProportionalColumnsLayout, SharesTheWidthByWeight) {
  struct Case {
    std::vector<double> weights;
    double spacing;
    std::size_t count;
    double width;
    std::vector<double> widths, xs;
  };
  // The gaps come off the width first, then the rest is split by weight: 310 - 10 = 300 gives 200
  // and 100 for weights 2 and 1. Children beyond the single weight 1 get equal shares, weights
  // that are all zero split evenly, and a negative weight counts as zero. A zero column keeps its
  // gap, so it starts at 110. When gaps exceed the width, 15 - 20, the columns become 0 wide,
  // never negative, and the gaps still run on to x = 20.
  for (const Case& c : {
           Case{{2, 1}, 10, 2, 310, {200, 100}, {0, 210}},
           Case{{1}, 0, 3, 90, {30, 30, 30}, {0, 30, 60}},
           Case{{0, 0}, 0, 2, 100, {50, 50}, {0, 50}},
           Case{{1, 0}, 10, 2, 110, {100, 0}, {0, 110}},
           Case{{1, 1, 1}, 10, 3, 15, {0, 0, 0}, {0, 10, 20}},
           Case{{-1, 1}, 0, 2, 80, {0, 80}, {0, 0}},
       }) {
    auto frames = columns(ProportionalColumns{c.weights, c.spacing}, c.count, {c.width, 40});
    for (std::size_t i = 0; i < c.count; ++i) {
      EXPECT_NEAR(frames[i].width(), c.widths[i], 1e-9) << c.width << " column " << i;
      EXPECT_NEAR(frames[i].minX(), c.xs[i], 1e-9) << c.width << " column " << i;
    }
  }
  // No children means no widths at all, even though a weight is given.
  EXPECT_TRUE((ProportionalColumns{{1}, 4}.columnWidths(0, 100).empty()));
}

TEST(ProportionalColumnsLayout, IdealWidthGivesEveryChildItsOwn) {
  ViewGraph g;
  g.update(ProportionalColumns{{1, 1}, 10}({View(Color::white()).frame(FixedFrame{.width = 50, .height = 5}),
                                            View(Color::white()).frame(FixedFrame{.width = 80, .height = 12})}));
  // The child needing the most width per weight sets the total: 80 at half the share needs 160,
  // plus the gap of 10 makes 170. Adding up the children, 50 + 80 + 10 = 140, would leave the
  // second only 65.
  EXPECT_EQ(g.idealSize(), (Size{170, 12}));
  // Every child is offered the row's full height: a flexible one takes the tallest's.
  ViewGraph rows;
  rows.update(ProportionalColumns{{1, 1}, 10}({View(Color::white()).accessibilityIdentifier("flexible"),
                                               View(Color::white()).frame(FixedFrame{.width = 80, .height = 32})}));
  rows.layout(rows.idealSize());
  EXPECT_EQ(rows.frameOf("flexible")->height(), 32);
  ViewGraph none;
  // A column of zero weight asks for no width, although its child is 50 wide.
  none.update(ProportionalColumns{{0}, 10}({View(Color::white()).frame(FixedFrame{.width = 50, .height = 5})}));
  EXPECT_EQ(none.idealSize().width, 0);
}

TEST(FittingCaptions, ShownWholeOrNotAtAll) {
  View caption = Text("M5 Pro \u00B7 48 GB").font(Font::system(11)).lineLimit(1);
  // Measured rather than written as a number, since text width depends on the fonts at hand.
  double ideal = idealSize(caption).width;
  auto shownWidth = [&](double offer) {
    ViewGraph g;
    g.update(fittingCaption(caption));
    return g.sizeThatFits(ProposedSize{offer, 20.0}).width;
  };
  EXPECT_EQ(shownWidth(ideal), ideal);
  EXPECT_EQ(shownWidth(ideal + 40), ideal);
  // One point short already hides the caption: the width drops to 0 instead of to a truncated
  // text.
  EXPECT_EQ(shownWidth(ideal - 1), 0);
}

}  // namespace
}  // namespace vorbel
