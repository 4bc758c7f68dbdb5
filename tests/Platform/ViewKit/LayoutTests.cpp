// Layout answers checked against the platform's documented layout behaviour.
#include "Platform/ViewKit/AdaptiveGrid.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Grid.h"
#include "Platform/ViewKit/Internal/TextEngine.h"
#include "Platform/ViewKit/Layout.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

// A view of exactly that size, named so its frame can be looked up.
View box(const std::string& name, double w, double h) {
  return Rectangle().frame({.width = w, .height = h}).accessibilityIdentifier(name);
}
// A view that takes whatever it is offered.
View flexible(const std::string& name) { return Rectangle().accessibilityIdentifier(name); }

// The layout rules are checked exactly: frames are not snapped to pixels here.
EnvironmentValues exact() {
  EnvironmentValues env;
  env.displayScale = 0;
  return env;
}

struct Laid {
  ViewGraph graph{exact()};
  Rect operator[](const std::string& name) const {
    auto f = graph.frameOf(name);
    EXPECT_TRUE(f.has_value()) << name;
    return f.value_or(Rect{});
  }
};

std::unique_ptr<Laid> lay(const View& v, Size size) {
  auto l = std::make_unique<Laid>();
  l->graph.update(v);
  l->graph.layout(size);
  return l;
}

Size ideal(const View& v) {
  ViewGraph g;
  g.update(v);
  return g.idealSize();
}

// A push button makes its content anew for its style: room for the bezel around the label
// (at least a bezel's height), none in the plain style.
TEST(ButtonLayout, ABorderedButtonHasRoomForItsBezelAroundItsLabel) {
  struct Case {
    const char* name;
    ButtonStyle style;
    Size label, expected;
  };
  const Case cases[] = {
      {"bordered, a short label", ButtonStyle::automatic, {40, 10}, {60, 22}},
      {"bordered, a tall label", ButtonStyle::automatic, {40, 30}, {60, 36}},
      {"plain", ButtonStyle::plain, {40, 10}, {40, 10}},
  };
  for (const Case& c : cases) {
    const View button = Button(box("label", c.label.width, c.label.height), [] {}).buttonStyle(c.style);
    EXPECT_EQ(ideal(button), c.expected) << c.name;
  }
}

TEST(StackLayout, FixedChildrenKeepTheirSizeAndFlexibleOnesShareTheRest) {
  auto l = lay(HStack(0, {box("fixed", 50, 10), flexible("a"), flexible("b")}), {250, 40});
  EXPECT_EQ((*l)["fixed"], (Rect{{0, 15}, {50, 10}}));
  EXPECT_EQ((*l)["a"], (Rect{{50, 0}, {100, 40}}));
  EXPECT_EQ((*l)["b"], (Rect{{150, 0}, {100, 40}}));
}

TEST(StackLayout, LeastFlexibleChildIsOfferedItsShareFirst) {
  // The capped child (flexibility 50) is sized before the unlimited one and keeps its cap.
  auto l = lay(HStack(0, {flexible("capped").frame({.maxWidth = 50}), flexible("free")}), {300, 10});
  EXPECT_EQ((*l)["capped"].width(), 50);
  EXPECT_EQ((*l)["free"], (Rect{{50, 0}, {250, 10}}));
}

TEST(StackLayout, SpacingIsTakenBeforeChildrenAreSized) {
  auto l = lay(HStack(10, {flexible("a"), flexible("b"), flexible("c")}), {320, 10});
  EXPECT_EQ((*l)["a"].width(), 100);
  EXPECT_EQ((*l)["b"].minX(), 110);
  EXPECT_EQ((*l)["c"].minX(), 220);
  // Without a spacing the platform's default of 8 applies; empty views take no spacing.
  EXPECT_EQ(ideal(HStack({box("x", 10, 10), EmptyView(), box("y", 10, 10)})), (Size{28, 10}));
}

TEST(StackLayout, HigherLayoutPriorityIsSizedFirstAfterReservingTheOthersMinimum) {
  auto l = lay(HStack(0, {flexible("low").frame({.minWidth = 30}), flexible("high").layoutPriority(1)}), {100, 10});
  EXPECT_EQ((*l)["high"].width(), 70);  // 100 less the 30 the lower group needs at least
  EXPECT_EQ((*l)["low"].width(), 30);
  // Priority passes through modifiers to the stack.
  auto m = lay(HStack(0, {flexible("a"), flexible("b").layoutPriority(1).padding(0)}), {100, 10});
  EXPECT_EQ((*m)["b"].width(), 100);
  EXPECT_EQ((*m)["a"].width(), 0);
}

TEST(ZStackLayout, TheHighestPriorityChildrenSizeTheStack) {
  // A colour behind a text of higher priority takes the text's size, not the whole offer.
  auto l = lay(ZStack({flexible("fill"), box("text", 30, 12).layoutPriority(1)}), {200, 100});
  EXPECT_EQ(l->graph.sizeThatFits(Size{200, 100}), (Size{30, 12}));
  EXPECT_EQ((*l)["fill"], (Rect{{0, 0}, {30, 12}}));
  EXPECT_EQ((*l)["text"], (Rect{{0, 0}, {30, 12}}));
  // Equal priorities: every child is offered the whole proposal.
  auto equal = lay(ZStack({flexible("fill"), box("text", 30, 12)}), {200, 100});
  EXPECT_EQ(equal->graph.sizeThatFits(Size{200, 100}), (Size{200, 100}));
}

TEST(StackLayout, SpacerTakesTheRestButNeverLessThanItsMinimum) {
  auto wide = lay(HStack(0, {box("a", 30, 10), Spacer(10), box("b", 30, 10)}), {100, 10});
  EXPECT_EQ((*wide)["b"].minX(), 70);
  EXPECT_EQ(ideal(HStack(0, {box("a", 30, 10), Spacer(10), box("b", 30, 10)})), (Size{70, 10}));
  // A spacer limited by a frame, as in a card's section gap: between 6 and 12 points.
  View gap = Spacer(6).frame({.maxHeight = 12});
  auto tall = lay(VStack(0, {box("top", 10, 10), gap, box("bottom", 10, 10)}), {10, 100});
  EXPECT_EQ((*tall)["bottom"].minY(), 22);
  EXPECT_EQ(ideal(VStack(0, {box("top", 10, 10), gap, box("bottom", 10, 10)})).height, 26);
}

TEST(StackLayout, CrossAxisAlignment) {
  struct Case {
    VerticalAlignment alignment;
    double smallY;
  };
  for (auto c : {Case{VerticalAlignment::top, 0}, Case{VerticalAlignment::center, 15}, Case{VerticalAlignment::bottom, 30}}) {
    auto l = lay(HStack(c.alignment, 0, {box("big", 10, 40), box("small", 10, 10)}), {100, 100});
    EXPECT_EQ((*l)["small"].minY(), c.smallY);
  }
  auto v = lay(VStack(HorizontalAlignment::trailing, 0, {box("wide", 40, 10), box("narrow", 10, 10)}), {100, 100});
  EXPECT_EQ((*v)["narrow"].minX(), 30);
}

TEST(FrameLayout, FixedFrameCentresItsChildUnlessAligned) {
  auto l = lay(box("c", 10, 10).frame({.width = 50, .height = 30}), {100, 100});
  EXPECT_EQ((*l)["c"].origin, (Point{20, 10}));
  auto a = lay(box("c", 10, 10).frame({.width = 50, .height = 30, .alignment = Alignment::bottomTrailing()}), {100, 100});
  EXPECT_EQ((*a)["c"].origin, (Point{40, 20}));
}

TEST(FrameLayout, FlexibleFrameFollowsTheMinimumAndMaximumRules) {
  struct Case {
    FlexibleFrame frame;
    std::optional<double> proposed;
    double width;
  };
  const Case cases[] = {
      {{.minWidth = 50}, 100, 50},                       // grows to the minimum, not to the offer
      {{.minWidth = 50}, 30, 50},                        // never below the minimum
      {{.maxWidth = kInfinity}, 100, 100},               // takes all it is offered
      {{.maxWidth = 80}, 100, 80},                       // the offer clamped to the maximum
      {{.maxWidth = 80}, 5, 20},                         // never smaller than the child
      {{.minWidth = 30, .maxWidth = 60}, 45, 45},        // both limits: the offer, clamped
      {{.minWidth = 30, .maxWidth = 60}, 100, 60},
      {{.maxWidth = kInfinity}, std::nullopt, 20},       // ideal: the child's
      {{.minWidth = 0, .idealWidth = 0, .maxWidth = kInfinity}, std::nullopt, 0},  // ideal given
      {{.idealWidth = 70}, std::nullopt, 20},            // no limits: the child's size
  };
  for (const auto& c : cases) {
    ViewGraph g;
    g.update(box("c", 20, 10).frame(c.frame));
    EXPECT_EQ(g.sizeThatFits({c.proposed, 10.0}).width, c.width) << (c.proposed ? *c.proposed : -1);
  }
}

TEST(FrameLayout, FixedSizeAsksForTheIdealAlongItsAxes) {
  View text = Text("A long caption that wraps").font(Font::system(13));
  double idealWidth = ideal(text).width;
  ViewGraph g;
  g.update(text.fixedSize(true, false));
  EXPECT_EQ(g.sizeThatFits({50.0, 100.0}).width, idealWidth);
  ViewGraph h;
  h.update(text);
  EXPECT_LE(h.sizeThatFits({50.0, 100.0}).width, 50);
}

TEST(PaddingLayout, PositiveAndNegativeInsets) {
  auto l = lay(box("c", 50, 50).padding(EdgeInsets{1, 2, 3, 4}).accessibilityIdentifier("outer"), {200, 200});
  EXPECT_EQ((*l)["outer"].size, (Size{56, 54}));
  EXPECT_EQ((*l)["c"].origin.x - (*l)["outer"].origin.x, 2);
  // Negative padding makes the view smaller than its content, which spills over.
  auto n = lay(HStack(0, {box("c", 50, 50).padding(-10), box("next", 10, 10)}), {200, 200});
  EXPECT_EQ((*n)["c"].origin.x, -10);
  EXPECT_EQ((*n)["next"].origin.x, 30);
}

TEST(OverlayLayout, SecondaryTakesThePrimarySizeAndAlignment) {
  auto l = lay(box("base", 50, 40).overlay(box("badge", 10, 10), Alignment::bottomTrailing())
                   .background(flexible("fill")),
               {50, 40});
  EXPECT_EQ((*l)["badge"].origin, (Point{40, 30}));
  EXPECT_EQ((*l)["fill"], (Rect{{0, 0}, {50, 40}}));
}

TEST(OffsetAndHidden, NeitherChangesTheLayoutAroundThem) {
  auto l = lay(HStack(0, {box("moved", 10, 10).offset(5, 7), box("hidden", 10, 10).hidden(), box("last", 10, 10)}),
               {100, 10});
  EXPECT_EQ((*l)["moved"].origin, (Point{5, 7}));
  EXPECT_EQ((*l)["last"].minX(), 20);  // the hidden view keeps its space
}

TEST(ViewThatFitsLayout, ShowsTheFirstCandidateWhoseIdealSizeFits) {
  View v = ViewThatFits(FitAxes::horizontal, {box("wide", 120, 10), box("medium", 80, 10), box("narrow", 40, 10)});
  struct Case {
    double width;
    std::string shown;
  };
  for (const auto& c : {Case{200, "wide"}, Case{100, "medium"}, Case{80, "medium"}, Case{79.5, "narrow"}, Case{30, "narrow"}}) {
    ViewGraph g;
    g.update(v);
    g.layout({c.width, 10});
    auto tree = g.accessibilityTree();
    ASSERT_EQ(tree.children.size(), 1u);
    EXPECT_EQ(tree.children[0].identifier, c.shown) << c.width;
  }
}

TEST(GeometryReaderLayout, ContentSeesTheSizeOffered) {
  auto l = lay(GeometryReader([](const GeometryProxy& g) { return box("inner", g.size.width / 2, g.size.height); }),
               {80, 30});
  EXPECT_EQ((*l)["inner"], (Rect{{0, 0}, {40, 30}}));
}

// Columns sharing a width by weights: a custom layout as the views write them.
struct WeightedColumns {
  std::vector<double> weights;
  double spacing = 0;
  bool operator==(const WeightedColumns&) const = default;

  std::vector<double> widths(size_t n, double width) const {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += i < weights.size() ? std::max(0.0, weights[i]) : 1;
    double share = std::max(0.0, width - spacing * double(n ? n - 1 : 0));
    std::vector<double> out;
    for (size_t i = 0; i < n; ++i) {
      double w = i < weights.size() ? std::max(0.0, weights[i]) : 1;
      out.push_back(sum > 0 ? share * w / sum : share / double(n));
    }
    return out;
  }
  Size sizeThatFits(ProposedSize p, const LayoutSubviews& subviews) const {
    double width = p.width.value_or(0);
    double height = 0;
    auto w = widths(subviews.size(), width);
    for (size_t i = 0; i < subviews.size(); ++i) height = std::max(height, subviews[i].sizeThatFits({w[i], std::nullopt}).height);
    return {width, p.height.value_or(height)};
  }
  void placeSubviews(Rect bounds, ProposedSize, const LayoutSubviews& subviews) const {
    auto w = widths(subviews.size(), bounds.width());
    double x = bounds.minX();
    for (size_t i = 0; i < subviews.size(); ++i) {
      subviews[i].place({x, bounds.minY()}, UnitPoint::topLeading(), {w[i], bounds.height()});
      x += w[i] + spacing;
    }
  }
};

TEST(CustomLayout, PlacesSubviewsWhereTheLayoutSays) {
  auto l = lay(CustomLayout(WeightedColumns{{2, 1}, 10}, {flexible("a"), flexible("b")}).frame({.height = 20}),
               {310, 20});
  EXPECT_EQ((*l)["a"], (Rect{{0, 0}, {200, 20}}));
  EXPECT_EQ((*l)["b"], (Rect{{210, 0}, {100, 20}}));
}

TEST(GridLayout, ColumnsTakeTheirWidestCell) {
  View grid = Grid(Alignment::leading(), 6, 0,
                   {GridRow{{box("a", 30, 10), box("b", 10, 10)}}, GridRow{{box("c", 10, 20), box("d", 40, 10)}}});
  auto l = lay(grid, {200, 100});
  EXPECT_EQ((*l)["b"].minX(), 36);
  EXPECT_EQ((*l)["d"].minX(), 36);
  EXPECT_EQ((*l)["c"].minY(), 10);
  EXPECT_EQ((*l)["d"].minY(), 15);  // centred in its 20-point row
  EXPECT_EQ(ideal(grid), (Size{76, 30}));
}

TEST(GridLayout, AModifiedRowIsStillARowInAGridAndInAStack) {
  auto row = [](const std::string& suffix, bool tagged) {
    View r = makeGridRow(GridRow{{box("a" + suffix, 30, 10), box("b" + suffix, 10, 10)}});
    return tagged ? r.accessibilityIdentifier("row" + suffix) : r;
  };
  for (bool tagged : {false, true}) {
    // In a grid the cells keep to the columns of the other rows.
    auto g = lay(Grid(Alignment::leading(), 6, 0, {row("1", tagged), GridRow{{box("c", 40, 10), box("d", 10, 10)}}}), {200, 100});
    EXPECT_EQ((*g)["a1"].minX(), 0) << tagged;
    EXPECT_EQ((*g)["b1"].minX(), 46) << tagged;
    EXPECT_EQ((*g)["d"].minX(), 46) << tagged;
    if (tagged) {
      EXPECT_EQ((*g)["row1"], (Rect{{0, 0}, {56, 10}}));
    }
    // Outside a grid a row is a horizontal stack.
    auto v = lay(VStack(HorizontalAlignment::leading, 0, {row("2", tagged), box("e", 5, 5)}), {200, 100});
    EXPECT_EQ((*v)["b2"].minX() - (*v)["a2"].maxX(), 8) << tagged;
    EXPECT_EQ((*v)["a2"].minY(), (*v)["b2"].minY()) << tagged;
    EXPECT_EQ((*v)["e"].minY(), 10) << tagged;
  }
}

// Columns of at least 200 points, 6 apart, leading-aligned.
AdaptiveColumns columnsOf200() {
  return {.minimumWidth = 200, .columnSpacing = 6, .rowSpacing = 6, .alignment = HorizontalAlignment::leading};
}

TEST(AdaptiveGridLayout, AsManyColumnsAsFitShareTheWidth) {
  struct Case {
    double width;
    int columns;
  };
  const Case cases[] = {{0, 1}, {150, 1}, {405, 1}, {406, 2}, {611, 2}, {612, 3}, {1000, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    ViewList items;
    for (int i = 0; i < 5; ++i) items.push_back(Rectangle().frame({.height = 10}).accessibilityIdentifier(std::to_string(i)));
    auto l = lay(AdaptiveGrid(columnsOf200(), items), {c.width, 100});
    const double columnWidth = (c.width - (c.columns - 1) * 6) / c.columns;
    EXPECT_EQ((*l)[std::to_string(c.columns - 1)], (Rect{{(c.columns - 1) * (columnWidth + 6), 0}, {columnWidth, 10}}));
    EXPECT_EQ((*l)[std::to_string(c.columns)].origin, (Point{0, 16})) << "first of the second row";
  }
}

TEST(AdaptiveGridLayout, RowsTakeTheirTallestItemAndAShortLastRowStartsAtTheLeadingEdge) {
  const double heights[] = {10, 30, 20, 5, 15};
  ViewList items;
  for (int i = 0; i < 5; ++i) items.push_back(box(std::to_string(i), 50, heights[i]));
  const View grid = AdaptiveGrid(columnsOf200(), items);
  auto l = lay(grid.accessibilityIdentifier("grid"), {406, 300});
  EXPECT_EQ((*l)["0"].origin, (Point{0, 10}));  // centred in the 30-point first row
  EXPECT_EQ((*l)["1"].origin, (Point{206, 0}));
  EXPECT_EQ((*l)["2"].origin, (Point{0, 36}));
  EXPECT_EQ((*l)["3"].origin, (Point{206, 43.5}));
  EXPECT_EQ((*l)["4"].origin, (Point{0, 62}));
  EXPECT_EQ((*l)["grid"].size, (Size{406, 30 + 6 + 20 + 6 + 15}));
}

// Bodies that give several views, or none.
struct TwoBoxes {
  bool operator==(const TwoBoxes&) const = default;
  View body() const { return Group({box("p", 10, 10), box("q", 20, 10)}); }
};
struct BoxesFromForEach {
  bool operator==(const BoxesFromForEach&) const = default;
  View body() const {
    return ForEach(1, 3, [](int i) { return box("e" + std::to_string(i), 10, 10); });
  }
};
struct Nothing {
  bool operator==(const Nothing&) const = default;
  View body() const { return EmptyView(); }
};

TEST(ListLayout, ABodyOfSeveralViewsSpreadsIntoTheEnclosingStack) {
  auto l = lay(HStack(0, {box("a", 5, 10), TwoBoxes{}, box("z", 5, 10)}), {100, 10});
  EXPECT_EQ((*l)["p"].minX(), 5);
  EXPECT_EQ((*l)["q"].minX(), 15);
  EXPECT_EQ((*l)["z"].minX(), 35);
  // Default spacing goes between every view of the body; a body of nothing takes no spacing.
  EXPECT_EQ(ideal(HStack({box("a", 5, 10), TwoBoxes{}, box("z", 5, 10)})), (Size{64, 10}));
  EXPECT_EQ(ideal(HStack({box("a", 5, 10), Nothing{}, box("z", 5, 10)})), (Size{18, 10}));
  EXPECT_EQ(ideal(VStack(0, {BoxesFromForEach{}, box("z", 5, 10)})), (Size{10, 30}));
  // Modifiers on such a view apply to each of its views.
  EXPECT_EQ(ideal(VStack(0, {View(TwoBoxes{}).padding(1)})), (Size{22, 24}));
  EXPECT_EQ(ideal(VStack(0, {Group({box("g", 10, 10), box("h", 10, 10)}).frame({.height = 15})})), (Size{10, 30}));
  // ...each modifier of a chain, and only to its own views where others come before it.
  View afterOthers = VStack(0, {box("a", 10, 10), Group({box("g", 10, 10), box("h", 10, 10)}).padding(1).frame({.height = 15}),
                                box("z", 10, 10)});
  EXPECT_EQ(ideal(afterOthers), (Size{12, 50}));
  auto m = lay(afterOthers, {12, 50});
  EXPECT_EQ((*m)["a"], (Rect{{1, 0}, {10, 10}}));
  EXPECT_EQ((*m)["h"], (Rect{{1, 27.5}, {10, 10}}));
  EXPECT_EQ((*m)["z"], (Rect{{1, 40}, {10, 10}}));
}

// However long the chain of modifiers, and whatever plain views lie inside it, each modifier
// reaches every view a list or a body gives, and a single view takes the chain as one.
TEST(ListLayout, EveryModifierOfAChainReachesEachViewOfTheListInside) {
  struct Case {
    const char* name;
    View content;
    Size ideal;  // of the content with 3 points of padding around, 15 points high, in a VStack
  };
  const Case cases[] = {
      {"a single view", box("s", 10, 10), {16, 15}},
      {"a body of two views", TwoBoxes{}, {26, 30}},
      {"a body of a list", BoxesFromForEach{}, {16, 30}},
      {"a body of nothing", Nothing{}, {0, 0}},
      {"a group", Group({box("g", 10, 10), box("h", 10, 10)}), {16, 30}},
      {"a group with a body inside a modifier", Group({View(TwoBoxes{}).padding(1), box("h", 10, 10)}), {28, 45}},
      {"a body inside a modifier", View(TwoBoxes{}).opacity(0.5), {26, 30}},
      {"a view with an id", box("i", 10, 10).id("i"), {16, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ideal(VStack(0, {c.content.padding(1).padding(2).frame({.height = 15})})), c.ideal);
  }
}

TEST(GridLayout, RowsShareAProposedHeight) {
  View grid = Grid(Alignment::center(), 0, 10,
                   {GridRow{{flexible("r1"), box("f1", 10, 10)}}, GridRow{{flexible("r2"), box("f2", 10, 20)}}});
  auto l = lay(grid, {100, 100});
  EXPECT_EQ((*l)["r1"], (Rect{{0, 0}, {90, 45}}));
  EXPECT_EQ((*l)["r2"], (Rect{{0, 55}, {90, 45}}));
  EXPECT_EQ((*l)["f2"], (Rect{{90, 67.5}, {10, 20}}));
}

TEST(GridLayout, SpanningCellsAndColumnAlignment) {
  View grid = Grid(Alignment::center(), 10, 0,
                   {GridRow{{box("a", 40, 10), box("b", 40, 10)}}, GridRow{{box("wide", 100, 10).gridCellColumns(2)}},
                    GridRow{{box("c", 20, 10), box("d", 20, 10)}}});
  // The spanning cell is wider than its two columns and its spacing: each column grows by half.
  auto l = lay(grid, ideal(grid));
  EXPECT_EQ(ideal(grid), (Size{100, 30}));
  EXPECT_EQ((*l)["c"].minX(), 12.5);
  EXPECT_EQ((*l)["d"].minX(), 67.5);

  View spanInRow = Grid(Alignment::center(), 10, 0,
                        {GridRow{{box("x", 30, 10), box("y", 30, 10), box("w", 30, 10)}},
                         GridRow{{box("s", 20, 10).gridCellColumns(2), box("t", 10, 10)}}});
  auto m = lay(spanInRow, ideal(spanInRow));
  EXPECT_EQ((*m)["s"].minX(), 25);  // centred in 70 points
  EXPECT_EQ((*m)["t"].minX(), 90);

  View aligned = Grid(Alignment::center(), 0, 0,
                      {GridRow{{box("e", 40, 10), box("f", 10, 10)}},
                       GridRow{{box("g", 10, 10).gridColumnAlignment(HorizontalAlignment::trailing), box("h", 40, 10)}}});
  auto n = lay(aligned, ideal(aligned));
  EXPECT_EQ((*n)["e"].minX(), 0);
  EXPECT_EQ((*n)["g"].minX(), 30);
  EXPECT_EQ((*n)["f"].minX(), 55);  // the other column keeps the grid's centre
}

TEST(GridLayout, UnsizedCellsTakeTheSizeTheOthersGive) {
  auto divider = [](bool unsized) {
    View d = flexible("div").frame({.height = 1});
    return unsized ? d.gridCellUnsizedAxes(AxisSet::horizontal) : d;
  };
  auto grid = [&](bool unsized) {
    return Grid(Alignment::center(), 0, 0, {GridRow{{box("a", 30, 10), box("b", 20, 10)}}, divider(unsized)});
  };
  auto l = lay(grid(true), {200, 100});
  EXPECT_EQ((*l)["div"].width(), 50);
  auto m = lay(grid(false), {200, 100});
  EXPECT_EQ((*m)["div"].width(), 200);
  // Rows can come from ForEach.
  View rows = Grid(Alignment::leading(), 4, 0, {ForEach(0, 2, [](int i) {
                     return makeGridRow(GridRow{{box("k" + std::to_string(i), 10.0 * (i + 1), 10), box("v" + std::to_string(i), 5, 10)}});
                   })});
  auto r = lay(rows, ideal(rows));
  EXPECT_EQ((*r)["v0"].minX(), 24);
  EXPECT_EQ((*r)["v1"], (Rect{{24, 10}, {5, 10}}));
}

TEST(AlignmentGuideLayout, ChildrenLineUpByTheirOwnGuides) {
  auto indent = [](const ViewDimensions& d) { return d[HorizontalAlignment::leading] - 12; };
  auto l = lay(VStack(HorizontalAlignment::leading, 0,
                      {box("a", 40, 10), box("b", 20, 10).alignmentGuide(HorizontalAlignment::leading, indent),
                       box("c", 20, 10).alignmentGuide(HorizontalAlignment::leading, indent).padding(EdgeInsets{0, 4, 0, 0})}),
               {100, 100});
  double stackX = (*l)["a"].minX();
  EXPECT_EQ((*l)["b"].minX() - stackX, 12);
  EXPECT_EQ((*l)["c"].minX() - stackX, 12);  // a guide moves with the view through padding

  auto row = lay(HStack(VerticalAlignment::center, 0,
                        {box("t", 10, 30), box("u", 10, 10).alignmentGuide(VerticalAlignment::center,
                                                                           [](const ViewDimensions& d) { return d[VerticalAlignment::top]; })}),
                 {100, 100});
  EXPECT_EQ((*row)["u"].minY() - (*row)["t"].minY(), 15);

  auto badge = lay(box("base", 50, 40).overlay(box("badge", 10, 10).alignmentGuide(HorizontalAlignment::trailing,
                                                                                    [](const ViewDimensions& d) { return d.width / 2; }),
                                               Alignment::topTrailing()),
                   {50, 40});
  EXPECT_EQ((*badge)["badge"].origin, (Point{45, 0}));
}

double ascent(double size) {
  const FontFace& face = fontFace(Font::system(size));
  return face.ascender() * size / face.unitsPerEm();
}

TEST(BaselineLayout, RowsAlignTextOnTheirFirstAndLastBaselines) {
  View big = Text("Big").font(Font::system(40)).accessibilityIdentifier("big");
  View small = Text("small").font(Font::system(10)).accessibilityIdentifier("small");
  ViewGraph g(exact());
  g.update(HStack(VerticalAlignment::firstTextBaseline, 4, {big, small}));
  g.layout(g.idealSize());
  Rect b = *g.frameOf("big"), s = *g.frameOf("small");
  EXPECT_NEAR(b.minY() + ascent(40), s.minY() + ascent(10), 1e-9);
  EXPECT_EQ(b.minY(), 0);

  // Last baseline of a two-line text lines up with a one-line text.
  View twoLines = Text("one\ntwo").font(Font::system(20)).accessibilityIdentifier("two");
  ViewGraph h(exact());
  h.update(HStack(VerticalAlignment::lastTextBaseline, 0, {twoLines, small}));
  h.layout(h.idealSize());
  Rect t = *h.frameOf("two"), u = *h.frameOf("small");
  double lineHeight = t.height() / 2;
  EXPECT_NEAR(t.minY() + lineHeight + ascent(20), u.minY() + ascent(10), 1e-9);

  // A stack's baseline is that of its first child with text, so a column lines up by it.
  View column = VStack(HorizontalAlignment::leading, 0, {box("bar", 10, 5), small});
  ViewGraph k(exact());
  k.update(HStack(VerticalAlignment::firstTextBaseline, 0, {column, big}));
  k.layout(k.idealSize());
  EXPECT_NEAR(k.frameOf("small")->minY() + ascent(10), k.frameOf("big")->minY() + ascent(40), 1e-9);
}

TEST(LayoutDeterminism, LayingOutTwiceGivesTheSameFrames) {
  View v = HStack(3, {Text("CPU").font(Font::system(13)), Spacer(0), Text("42%").monospacedDigit(), flexible("f")});
  ViewGraph a, b;
  a.update(v);
  b.update(v);
  a.layout({123.4, 20});
  b.layout({123.4, 20});
  EXPECT_EQ(a.frameOf("f"), b.frameOf("f"));
}

}  // namespace
}  // namespace vorbel
