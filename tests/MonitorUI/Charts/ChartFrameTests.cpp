// The chart frame's arithmetic: time labels, their spreading, grid positions and header symbols.
#include "MonitorUI/Charts/ChartGrid.h"
#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/ChartTimeLabels.h"
#include "MonitorUI/Charts/SpreadLayout.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "Support/InkBounds.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace vorbel {
namespace {

using Labels = std::vector<std::string>;
using Style = ChartTimeLabelStyle;

// The first label names the whole window, and a style adds labels between the ends only where they
// fall on whole steps. Every 15 of 60 gives 45, 30 and 15; 25 does not divide 60, and a step of 60
// or 0 leaves nothing between, so just the ends remain. Half of 5 is no whole minute, so halves
// keep the ends too. Whole hours read as hours, 1440 as 24 h, while 90 stays in minutes.
TEST(ChartTimeLabels, RunFromTheWindowStartToNow) {
  struct Case {
    int minutes;
    Style style;
    Labels labels;
  };
  const Case cases[] = {
      {0, Style::halves(), {"Now"}},
      {-5, Style::everyMinute(), {"Now"}},
      {60, Style::halves(), {"1 h ago", "30 min", "Now"}},
      {5, Style::halves(), {"5 min ago", "Now"}},
      {5, Style::everyMinute(), {"5 min ago", "4", "3", "2", "1", "Now"}},
      {1, Style::everyMinute(), {"1 min ago", "Now"}},
      {60, Style::every(15), {"1 h ago", "45", "30", "15", "Now"}},
      {60, Style::every(25), {"1 h ago", "Now"}},
      {60, Style::every(60), {"1 h ago", "Now"}},
      {60, Style::every(0), {"1 h ago", "Now"}},
      {1440, Style::ends(), {"24 h ago", "Now"}},
      {120, Style::halves(), {"2 h ago", "1 h", "Now"}},
      {90, Style::ends(), {"90 min ago", "Now"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChartTimeLabelText::labels(c.minutes, c.style), c.labels) << c.minutes << " " << int(c.style.kind);
  }
  EXPECT_EQ(ChartTimeLabelText::oneHour(), "1 h");
}

TEST(SpreadLayout, MinimumWidthKeepsNeighbouringLabelsApart) {
  EXPECT_EQ(SpreadLayout::minimumWidth({}), 0);
  EXPECT_EQ(SpreadLayout::minimumWidth({33}), 33);
  EXPECT_EQ(SpreadLayout::minimumWidth({40, 0, 40}), 88);   // the ends take their full width
  EXPECT_EQ(SpreadLayout::minimumWidth({40, 20, 40}), 116);  // (40 + 10 + 8) / (1 / 2)
  EXPECT_EQ(SpreadLayout::minimumWidth({0, 30, 0}), 0);      // fewer than two labels with width
  // Labels without width ask for no room, so the two ends are weighed against each other alone: 50
  // + 30 and a gap of 8.
  EXPECT_EQ(SpreadLayout::minimumWidth({50, 0, 0, 0, 30}), 88);
}

TEST(SpreadLayout, PlacesTheEndsFlushAndTheRestCentredOnTheirShare) {
  const auto box = [](const char* id) { return View(Color::black()).frame(FixedFrame{20, 10}).accessibilityIdentifier(id); };
  ViewGraph graph;
  graph.update(CustomLayout(SpreadLayout{}, {box("a"), box("b"), box("c")}).frame(FixedFrame{200, 10}));
  graph.layout({200, 10});
  EXPECT_EQ(graph.frameOf("a"), (Rect{{0, 0}, {20, 10}}));
  // The middle one of three is centred on 1/2 of 200, so its left edge is 100 - 10 = 90; the last
  // ends at 200 and starts at 180.
  EXPECT_EQ(graph.frameOf("b"), (Rect{{90, 0}, {20, 10}}));
  EXPECT_EQ(graph.frameOf("c"), (Rect{{180, 0}, {20, 10}}));
  graph.update(CustomLayout(SpreadLayout{}, {box("a")}).frame(FixedFrame{200, 10}));
  graph.layout({200, 10});
  EXPECT_EQ(graph.frameOf("a"), (Rect{{180, 0}, {20, 10}}));  // a single label sits flush right
}

TEST(ChartFrameViews, ReadAsOneElementEach) {
  // Folds the header trait into the text, so one comparison checks both. Any number of leaves but
  // one, none included, gives "several" and fails.
  const auto label = [](View view) {
    const auto tree = accessibilityTree(view, {.size = Size{400, 30}});
    const auto leaves = tree.leaves();
    return leaves.size() == 1 ? leaves[0]->label + (hasTrait(leaves[0]->traits, AccessibilityTrait::isHeader) ? " {header}" : "")
                              : std::string("several");
  };
  EXPECT_EQ(label(View(ChartHeader{"CPU load", "cpu", ChartTimeLabelText::oneHour(), LabelMode::icons})),
            "CPU load, last 1 h {header}");
  EXPECT_EQ(label(View(ChartHeader{"CPU load", "cpu", std::nullopt, LabelMode::text})), "CPU load {header}");
  EXPECT_EQ(label(View(ChartTimeLabels(5, Style::everyMinute()))), "From 5 min ago to now");
}

// Offered its own ideal width, a header shows its whole title: the spacer after the title takes
// only its minimum, and the title does not share the room with it.
TEST(ChartFrameViews, AHeaderAtItsIdealWidthShowsTheWholeTitle) {
  const View header = View(ChartHeader{"Keeping the computer awake", "cup.and.saucer.fill", std::nullopt, LabelMode::both});
  const QImage picture = renderImage(header);
  ASSERT_FALSE(picture.isNull());
  const double scale = RenderOptions{}.scale, spacerAndGap = 8 + 6;
  // The picture is in device pixels, so the points are scaled. The ink may stop at most 8 + 6 + 2
  // = 16 points short of the right edge, the last 2 being slack; a title that gave up room to the
  // spacer would leave more.
  EXPECT_GE(testing::inkBounds(picture).right(), picture.width() - (spacerAndGap + 2) * scale);
}

TEST(ChartTimeLabels, FallBackToFewerLabelsWhenNarrow) {
  // The ideal width of a row grows with its labels; the row picks the first that fits.
  const auto ideal = [](std::vector<std::string> labels) {
    ViewGraph graph;
    graph.update(View(ChartTimeLabels(std::move(labels))));
    return graph.idealSize().width;
  };
  const Labels all = ChartTimeLabelText::labels(5, Style::everyMinute());
  // Blank strings keep all six places, so the remaining labels stand where they stood in the full
  // row.
  const double everyOther = ideal({"5 min ago", "", "3", "", "1", "Now"});
  EXPECT_GT(ideal(all), everyOther);
  EXPECT_GT(everyOther, ideal({"5 min ago", "", "", "", "", "Now"}));
}

TEST(ChartGrid, LinesStandUnderInteriorLabels) {
  for (int n : {0, 1, 2}) EXPECT_TRUE(ChartGrid::timeFractions(n).empty()) << n;
  // Of n labels the n - 2 between the ends get a line at i / (n - 1): 1/2 for three, and 1/4, 2/4
  // and 3/4 for five. Fewer than three leave no interior label.
  EXPECT_EQ(ChartGrid::timeFractions(3), (std::vector<double>{0.5}));
  EXPECT_EQ(ChartGrid::timeFractions(5), (std::vector<double>{0.25, 0.5, 0.75}));
  EXPECT_FALSE(ChartGrid::hasRoomForTwoLabels(30.9));
  EXPECT_TRUE(ChartGrid::hasRoomForTwoLabels(31));
}

TEST(ChartGrid, LinesCoverWholeDevicePixels) {
  struct Case {
    double v, scale;
    ChartGrid::PixelLine line;
  };
  // After the point, start and width are rounded to device pixels and turned back into points. For
  // 11 at 1.5 the start 16.5 becomes 17 and the width 1.5 becomes 2, so the line runs from 17 /
  // 1.5 to 19 / 1.5 and its centre is 12. At 1.25 the start 12.5 becomes 13 and the width 1, which
  // gives 10.4 to 11.2.
  const Case cases[] = {
      {10.4, 1, {10.5, 1}},        {10.5, 1, {11.5, 1}},  // one pixel, from the rounded point
      {10.4, 2, {10.5, 1}},        {10.5, 2, {11.5, 1}},  // two pixels, the same point
      {11, 1.5, {12, 2 / 1.5}},                            // device pixels 17 and 18
      {10, 1.25, {10.8, 0.8}},                             // device pixel 13
      {10.4, 0, {10.5, 1}},                                // laid out without a scale
  };
  for (const Case& c : cases) {
    const ChartGrid::PixelLine line = ChartGrid::pixelLine(c.v, c.scale);
    EXPECT_DOUBLE_EQ(line.centre, c.line.centre) << c.v << " at " << c.scale;
    EXPECT_DOUBLE_EQ(line.width, c.line.width) << c.v << " at " << c.scale;
  }
}

// Drawn at fractional scales, no pixel of a grid line is half covered: every pixel is either
// empty or as opaque as the line's colour.
TEST(ChartGrid, LinesAreCrispAtEveryScale) {
  using Draw = std::function<void(GraphicsContext&, Size)>;
  const std::pair<const char*, Draw> grids[] = {
      {"time lines", [](GraphicsContext& cx, Size size) { ChartGrid::drawTimeLines(5, cx, size); }},
      {"value line", [](GraphicsContext& cx, Size size) {
         ChartGrid::drawValueLine(size.height * 0.37, std::nullopt, false, cx, size.width);
       }},
  };
  for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
    for (const auto& [name, draw] : grids) {
      // On this canvas the time lines fall at 21.5, 43 and 64.5 and the value line at 14.8 before
      // rounding, so without it some edges would cut through pixels.
      const RenderOptions options{.scale = scale, .size = Size{86, 40}};
      const QImage image = renderImage(Canvas(draw), options);
      std::set<int> alphas;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) alphas.insert(qAlpha(image.pixel(x, y)));
      // One value is the empty background and the other the line's opacity. A partly covered pixel
      // would add a third, and a picture with nothing drawn would have just one.
      EXPECT_EQ(alphas.size(), 2u) << name << " at " << scale;
    }
  }
}

// A value label drawn again shows its own words in the colour of the scheme it is drawn in,
// whatever labels were drawn before it.
TEST(ChartGrid, AValueLabelShowsItsWordsInTheColourOfItsScheme) {
  struct Case {
    const char* label;
    ColorScheme scheme;
  };
  const auto drawn = [](const Case& c) {
    EnvironmentValues env;
    env.colorScheme = c.scheme;
    const RenderOptions options{.scale = 2, .environment = env, .size = Size{60, 30}};
    return renderImage(Canvas([label = std::string(c.label)](GraphicsContext& cx, Size) {
                         ChartGrid::drawValueLabel(24, label, false, cx);
                       }),
                       options);
  };
  const Case cases[] = {{"50%", ColorScheme::dark}, {"100%", ColorScheme::dark}, {"50%", ColorScheme::light},
                        {"100%", ColorScheme::light}};
  std::vector<QImage> first;
  for (const Case& c : cases) first.push_back(drawn(c));
  // Each pair differs in words or scheme and so must differ in pixels; otherwise the repeats below
  // could match the wrong label's picture.
  for (std::size_t i = 0; i < first.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(first[i], first[j]) << cases[i].label << " and " << cases[j].label;
  }
  // Drawn backwards, labels follow other labels than they did the first time, so anything left
  // over from an earlier drawing would show up as a difference.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = first.size(); i-- > 0;) EXPECT_EQ(drawn(cases[i]), first[i]) << cases[i].label << " again";
  }
}

TEST(ChartHeader, MachineSymbolFromTheModelLine) {
  // The match is case-sensitive, and text may follow the model name. "mac mini" matches no desktop
  // model and, like an empty line, falls back to the laptop symbol.
  for (const auto& [detail, symbol] : {std::pair{"Mac Studio · M4 Max", "macstudio"},
                                       {"Mac mini", "macmini"},
                                       {"Mac Pro (2023)", "macpro.gen3"},
                                       {"iMac", "desktopcomputer"},
                                       {"MacBook Pro · M5 Pro", "laptopcomputer"},
                                       {"mac mini", "laptopcomputer"},
                                       {"", "laptopcomputer"}}) {
    EXPECT_EQ(ChartHeader::machineSymbol(MachineInfo{.detail = detail}), symbol) << detail;
  }
}

}  // namespace
}  // namespace vorbel
