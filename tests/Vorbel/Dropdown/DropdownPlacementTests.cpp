#include <gtest/gtest.h>

#include "Vorbel/Dropdown/DropdownPlacement.h"

namespace vorbel {
namespace {

// A 1512 x 982 screen with a 38-point bar at the top: the visible frame ends at y = 944.
const Rect kVisible{{0, 0}, {1512, 944}};

Rect itemInTopBar(double rightEdge) { return {{rightEdge - 24, 950}, {24, 24}}; }

TEST(DropdownPlacementTest, TheRightEdgeFollowsTheItemWithinTheVisibleFrame) {
  struct Case {
    double itemRight;
    Rect visible;
    double x;
  };
  const Case cases[] = {
      {1400, kVisible, 992},                       // under the item
      {200, kVisible, 8},                          // the left limit
      {1510, kVisible, 1096},                      // the right limit: 1512 - 8 - 408
      {3000, {{1512, 0}, {1920, 1080}}, 2592},  // a second screen to the right
      // Narrower than the panel and its two margins (424): centred, the overhang split evenly.
      {300, {{0, 0}, {420, 944}}, 6},
      {300, {{0, 0}, {400, 944}}, -4},             // 800 x 600 pixels at scale 2
      {300, {{0, 0}, {384, 1366}}, -12},           // 768 pixels wide at scale 2
      {1300, {{1000, 0}, {400, 944}}, 996},        // such a screen right of another
  };
  for (const Case& c : cases) {
    Rect frame = dropdownFrame(itemInTopBar(c.itemRight), c.visible, 300);
    EXPECT_EQ(frame.minX(), c.x) << c.itemRight;
    EXPECT_EQ(frame.width(), 408);
  }
}

TEST(DropdownPlacementTest, HangsSixPointsBelowATopBarAndIsCappedByTheRoomThere) {
  const Rect anchor = itemInTopBar(1400);
  EXPECT_EQ(dropdownEdge(anchor, kVisible), (DropdownEdge{944, false}));
  EXPECT_EQ(availableHeight(dropdownEdge(anchor, kVisible), kVisible), 930);  // 944 - 6 - 0 - 8

  Rect fits = dropdownFrame(anchor, kVisible, 438);
  EXPECT_EQ(fits.height(), 438);
  EXPECT_EQ(fits.maxY(), 938);

  Rect capped = dropdownFrame(anchor, kVisible, 2000);
  EXPECT_EQ(capped.height(), 930);
  EXPECT_EQ(capped.maxY(), 938);
  EXPECT_EQ(capped.minY(), 8);
}

TEST(DropdownPlacementTest, APointerInTheTopBarHangsFromTheBarNotFromThePointer) {
  const Rect pointer{{700, 970}, {0, 0}};
  Rect frame = dropdownFrame(pointer, kVisible, 300);
  EXPECT_EQ(frame.maxY(), 938);
  EXPECT_EQ(frame.minX(), 292);
}

TEST(DropdownPlacementTest, ABottomBarMakesItStandAboveTheBar) {
  // A 40-point bar at the bottom: the visible frame starts at y = 40.
  const Rect visible{{0, 40}, {1512, 942}};
  const Rect item{{1380, 8}, {24, 24}};
  const DropdownEdge edge = dropdownEdge(item, visible);
  EXPECT_EQ(edge, (DropdownEdge{40, true}));
  EXPECT_EQ(availableHeight(edge, visible), 982 - 8 - 46);

  Rect frame = dropdownFrame(item, visible, 300);
  EXPECT_EQ(frame.minY(), 46);
  EXPECT_EQ(frame.height(), 300);
  EXPECT_EQ(dropdownFrame(item, visible, 5000).maxY(), 974);
}

TEST(DropdownPlacementTest, AnAnchorInsideTheFrameOpensAwayFromTheNearerEdge) {
  EXPECT_EQ(dropdownEdge({{100, 800}, {20, 20}}, kVisible), (DropdownEdge{800, false}));
  EXPECT_EQ(dropdownEdge({{100, 100}, {20, 20}}, kVisible), (DropdownEdge{120, true}));
  // No room left: a panel of no height rather than one off the screen.
  const Rect nearBottom{{100, 10}, {0, 0}};
  EXPECT_EQ(availableHeight(DropdownEdge{10, false}, kVisible), 0);
  EXPECT_GE(dropdownFrame(nearBottom, kVisible, 300).minY(), 0);
}

}  // namespace
}  // namespace vorbel
