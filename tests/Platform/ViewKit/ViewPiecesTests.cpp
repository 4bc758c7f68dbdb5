// Preferences, dividers, aspect ratio, position and views that declare what they depend on.
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Preferences.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

// Feeds small view trees to a ViewGraph, one update and one layout per step, and checks what comes
// back: preference values passed to a callback, frames looked up by accessibility identifier, and
// how often a reader's content closure runs. StopsKey gathers strings by appending, so a delivered
// list also shows the order in which the views were combined. The lists and counters that closures
// capture by reference are declared before the graph, so they outlive it.
struct StopsKey {
  using Value = std::vector<std::string>;
  static Value defaultValue() { return {}; }
  static void reduce(Value& value, Value next) { value.insert(value.end(), next.begin(), next.end()); }
};

TEST(Preferences, ValuesArriveInViewOrderAndOnlyWhenTheyChange) {
  std::vector<std::vector<std::string>> delivered;
  auto page = [&](bool withB) {
    return VStack({HStack({Text("a").preference<StopsKey>({"a"}), IfElse(withB, Text("b").preference<StopsKey>({"b"}))}),
                   Text("c").preference<StopsKey>({"c"})})
        .onPreferenceChange<StopsKey>([&](const auto& v) { delivered.push_back(v); });
  };
  ViewGraph g;
  g.update(page(true));
  g.layout({200, 100});
  // An equal tree combines to a, b, c again, so this pass must add nothing; dropping b then gives
  // a, c, which makes two deliveries from three passes.
  g.update(page(true));
  g.layout({200, 100});
  g.update(page(false));
  g.layout({200, 100});
  EXPECT_EQ(delivered, (std::vector<std::vector<std::string>>{{"a", "b", "c"}, {"a", "c"}}));
}

TEST(ViewPieces, DividersAspectRatioAndPosition) {
  EnvironmentValues exact;
  exact.displayScale = 0;
  ViewGraph g(exact);
  g.update(VStack(0, {HStack(0, {Rectangle().frame(FixedFrame{.width = 10, .height = 20}), Divider().accessibilityIdentifier("v")}),
                      Divider().accessibilityIdentifier("h"),
                      Rectangle().aspectRatio(2, ContentMode::fit).accessibilityIdentifier("fit").frame(FixedFrame{.width = 100, .height = 100}),
                      Circle().frame(FixedFrame{.width = 10, .height = 10}).accessibilityIdentifier("dot").position(30, 40)
                          .frame(FixedFrame{.width = 100, .height = 100}).accessibilityIdentifier("box")}));
  g.layout({100, 300});
  EXPECT_EQ(g.frameOf("v")->width(), 1);  // as tall as the row is offered
  EXPECT_EQ(g.frameOf("h")->size, (Size{100, 1}));
  // The ratio is width over height: inside 100 by 100 the full width fits, and the height becomes
  // 100 / 2 = 50.
  EXPECT_EQ(g.frameOf("fit")->size, (Size{100, 50}));
  Rect dot = *g.frameOf("dot");
  EXPECT_EQ(dot.midX(), 30);
  // The position counts from the box's own corner, and the box sits below other children, so its
  // top is subtracted first.
  EXPECT_EQ(dot.midY() - g.frameOf("box")->minY(), 40);
}

TEST(ViewPieces, CanvasesAndReadersWithEqualDependenciesAreNotRedrawn) {
  int draws = 0;
  auto canvas = [&](int value) { return Canvas(value, [&draws](GraphicsContext&, Size) { ++draws; }); };
  EXPECT_TRUE(canvas(1) == canvas(1));
  EXPECT_FALSE(canvas(1) == canvas(2));
  EXPECT_FALSE(Canvas([](GraphicsContext&, Size) {}) == Canvas([](GraphicsContext&, Size) {}));
  int builds = 0;
  auto reader = [&](std::string s) {
    return GeometryReader(s, [&builds, s](const GeometryProxy&) {
      ++builds;
      return Text(s);
    });
  };
  ViewGraph g;
  g.update(reader("x"));
  g.layout({50, 20});
  // This call makes a new closure, but the dependency is still "x", so the content is not built
  // again and the count stays at 1.
  g.update(reader("x"));
  g.layout({50, 20});
  EXPECT_EQ(builds, 1);
  g.update(reader("y"));
  g.layout({50, 20});
  EXPECT_EQ(builds, 2);
}

}  // namespace
}  // namespace vorbel
