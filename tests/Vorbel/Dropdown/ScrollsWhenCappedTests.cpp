/*
 * Checks the layout of ScrollsWhenCapped by feeding it fixed-size white views through a ViewGraph,
 * asking for the size it takes under an offer, and then placing it to read back a child's frame.
 */
#include <gtest/gtest.h>

#include "Platform/ViewKit/ViewGraph.h"
#include "Vorbel/Dropdown/ScrollsWhenCapped.h"

namespace vorbel {
namespace {

// Cards of a given total height, 376 wide, in the layout.
View cards(double height, const char* id = "cards") {
  return View(Color::white()).frame(FixedFrame{.width = 376, .height = height}).accessibilityIdentifier(id);
}

TEST(ScrollsWhenCappedTest, AsTallAsTheCardsUntilTheOfferedHeightCapsIt) {
  struct Case {
    double cards;
    ProposedSize offer;
    Size size;
  };
  // The height is the smaller of the cards' and the offered one: 300 under 930 stays 300, while
  // 1200 is cut to 930. With no height offered nothing caps it, so 1200 stays.
  const Case cases[] = {
      {300, {376.0, 930.0}, {376, 300}},
      {1200, {376.0, 930.0}, {376, 930}},
      {1200, {376.0, std::nullopt}, {376, 1200}},
      {0, {376.0, 930.0}, {376, 0}},
  };
  for (const Case& c : cases) {
    ViewGraph g;
    g.update(ScrollsWhenCapped{}({cards(c.cards)}));
    EXPECT_EQ(g.sizeThatFits(c.offer), c.size) << c.cards;
  }
}

TEST(ScrollsWhenCappedTest, OnlyTheFirstChildCountsAndSitsAtTheTopLeading) {
  ViewGraph g;
  // Larger than the first child both ways, so counting it would change the size or the frame
  // checked below.
  View wider = View(Color::white()).frame(FixedFrame{.width = 500, .height = 2000});
  g.update(ScrollsWhenCapped{}({cards(1200, "first"), wider}));
  EXPECT_EQ(g.sizeThatFits({376.0, 930.0}), (Size{376, 930}));
  g.layout({376, 930});
  EXPECT_EQ(g.frameOf("first")->origin, (Point{0, 0}));
  EXPECT_EQ(g.frameOf("first")->width(), 376);

  ViewGraph empty;
  empty.update(ScrollsWhenCapped{}({}));
  EXPECT_EQ(empty.sizeThatFits({376.0, 930.0}), (Size{0, 0}));
}

}  // namespace
}  // namespace vorbel
