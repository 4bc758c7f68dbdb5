/*
 * Checks the geometry that places the panel: pulling a frame onto the screens, shrinking one that
 * is too large, and remembering a spot for each display. Rectangles start at the lower-left corner
 * with y growing upwards, so a top edge is y plus height. Saved offsets run the other way, from a
 * display's top-left corner down to the panel's, and use the full frame, while the on-screen
 * checks use the visible one. Recording feeds its result back in, so spots for several displays
 * build up before a frame is reopened.
 */
#include "MonitorUI/FloatingPanel/FloatingPanelPlacement.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

namespace P = FloatingPanelPlacement;

Rect rect(double x, double y, double w, double h) { return {{x, y}, {w, h}}; }

// Two 1000 x 800 displays side by side; the menu bar takes 24 pt at the top of each.
const FloatingPanelDisplay kLeft{"A", rect(0, 0, 1000, 800), rect(0, 0, 1000, 776)};
const FloatingPanelDisplay kRight{"B", rect(1000, 0, 1000, 800), rect(1000, 0, 1000, 776)};

// A frame on some screens, and where it must end up.
struct FrameCase {
  const char* name;
  Rect frame;
  std::vector<Rect> screens;
  Rect expected;
};

// The frame moves but keeps its size. One taller than the screen is aligned at the top: 776 - 900
// gives y = -124, and the lower part hangs off. One past both screens goes to the nearer, where
// 2000 - 100 gives x = 1900. A screen without area counts as no screen, and the frame is then
// returned unchanged.
TEST(PanelPlacement, KeptOnScreen) {
  const std::vector<Rect> both{kLeft.visibleFrame, kRight.visibleFrame};
  const std::vector<Rect> left{kLeft.visibleFrame};
  const FrameCase cases[] = {
      {"straddling the seam stays", rect(950, 100, 100, 50), both, rect(950, 100, 100, 50)},
      {"off the right edge moves left only", rect(950, 100, 100, 50), left, rect(900, 100, 100, 50)},
      {"taller than the screen: top at the top", rect(10, -50, 100, 900), left, rect(10, -124, 100, 900)},
      {"wider than the screen: at the left edge", rect(300, 100, 1200, 50), left, rect(0, 100, 1200, 50)},
      {"off every screen: the nearest centre", rect(2500, 300, 100, 50), both, rect(1900, 300, 100, 50)},
      {"above the menu bar comes down", rect(100, 760, 100, 50), left, rect(100, 726, 100, 50)},
      {"no screens", rect(5000, 5000, 10, 10), {}, rect(5000, 5000, 10, 10)},
      {"only empty screens", rect(5000, 5000, 10, 10), {rect(0, 0, 0, 100)}, rect(5000, 5000, 10, 10)},
  };
  for (const FrameCase& c : cases) EXPECT_EQ(P::keptOnScreen(c.frame, c.screens), c.expected) << c.name;
}

// Shrinking comes before moving. The long column has its top at -1150 + 1926 = 776, so cutting the
// height to 776 puts y at 0. The frame from 900 to 3400 covers 100 pt of the left screen and 1000
// pt of the right, so it takes the right one's width; it then spans 900 to 1900, which the two
// screens cover together, and stays there.
TEST(PanelPlacement, FittedOnScreen) {
  const std::vector<Rect> both{kLeft.visibleFrame, kRight.visibleFrame};
  const std::vector<Rect> left{kLeft.visibleFrame};
  const FrameCase cases[] = {
      {"a panel that fits stays", rect(100, 100, 200, 50), left, rect(100, 100, 200, 50)},
      {"a long row: as wide as the screen", rect(300, 600, 9416, 110), left, rect(0, 600, 1000, 110)},
      {"a long column: as tall as the screen, top kept", rect(100, -1150, 321, 1926), left, rect(100, 0, 321, 776)},
      {"larger both ways: the whole screen", rect(-50, -50, 3000, 2000), left, rect(0, 0, 1000, 776)},
      {"wider than both: as wide as the one it covers most", rect(900, 100, 2500, 50), both, rect(900, 100, 1000, 50)},
      {"a fitting panel across the seam stays", rect(950, 100, 100, 50), both, rect(950, 100, 100, 50)},
      {"no screens", rect(5000, 5000, 9000, 10), {}, rect(5000, 5000, 9000, 10)},
      {"only empty screens", rect(0, 0, 9000, 10), {rect(0, 0, 0, 100)}, rect(0, 0, 9000, 10)},
  };
  for (const FrameCase& c : cases) EXPECT_EQ(P::fittedOnScreen(c.frame, c.screens), c.expected) << c.name;
}

TEST(PanelPlacement, DefaultFrameAndDrags) {
  // The default spot is 16 pt in from the top-right corner of the visible frame: 1000 - 200 - 16 =
  // 784 and 776 - 100 - 16 = 660.
  EXPECT_EQ(P::defaultFrame({200, 100}, kLeft.visibleFrame), rect(784, 660, 200, 100));
  EXPECT_TRUE(P::isDrag({0, 0}, {3, 0}));
  // Two points each way is about 2.8 pt in a straight line, short of the 3 pt that count as a drag
  // above; the two distances are not added up.
  EXPECT_FALSE(P::isDrag({0, 0}, {2, 2}));
  // x = 1000 lies on the edge of both displays, and the first in the list wins.
  EXPECT_EQ(P::screenIndex({1000, 10}, {kLeft.frame, kRight.frame}), 0u);
  EXPECT_EQ(P::screenIndex({1500, 10}, {kLeft.frame, kRight.frame}), 1u);
  EXPECT_EQ(P::screenIndex({-1, 10}, {kLeft.frame, kRight.frame}), std::nullopt);
}

TEST(PanelPlacement, OffsetsAreTheInverseOfFrames) {
  Rect panel = rect(1100, 500, 200, 100);
  // Across, 1100 - 1000 = 100; down, the display's top at 800 less the panel's top at 600 gives
  // 200.
  Point o = P::offset(panel, kRight.frame);
  EXPECT_EQ(o, (Point{100, 200}));
  EXPECT_EQ(P::frame(panel.size, o, kRight.frame), panel);
}

TEST(PanelPlacement, RecordingAndOpening) {
  const Size size{200, 100};
  const std::vector<FloatingPanelDisplay> both{kLeft, kRight};
  // The first spot is kept when the second is recorded, so each display remembers its own. On A
  // the panel's top is at 700, which gives 800 - 700 = 100 down.
  FloatingPanelSpots spots = P::recording(rect(100, 600, 200, 100), FloatingPanelSpots::empty(), both);
  spots = P::recording(rect(1500, 300, 200, 100), spots, both);
  EXPECT_EQ(spots.lastDisplayID, "B");
  EXPECT_EQ(spots.offsets.at("A"), (Point{100, 100}));
  EXPECT_EQ(spots.offsets.at("B"), (Point{500, 400}));
  EXPECT_EQ(spots.lastTopLeft, (Point{1500, 400}));
  EXPECT_EQ(P::openingFrame(size, spots, both), rect(1500, 300, 200, 100));

  // Display B detached: the last top-left corner, pulled back onto A.
  EXPECT_EQ(P::restoredFrame(size, spots, {kLeft}), std::nullopt);
  // The corner (1500, 400) gives a frame at (1500, 300), which is off A; its x is pulled back to
  // 1000 - 200 = 800 and its height on the screen is kept.
  EXPECT_EQ(P::openingFrame(size, spots, {kLeft}), rect(800, 300, 200, 100));

  // A display named without an offset is not enough to restore a frame.
  FloatingPanelSpots noOffset;
  noOffset.lastDisplayID = "A";
  EXPECT_EQ(P::restoredFrame(size, noOffset, both), std::nullopt);
  EXPECT_EQ(P::openingFrame(size, FloatingPanelSpots::empty(), both), std::nullopt);

  // Recording with no display keeps the offsets and sets only the corner.
  FloatingPanelSpots nowhere = P::recording(rect(0, 0, 10, 10), spots, {});
  EXPECT_EQ(nowhere.lastDisplayID, "B");
  EXPECT_EQ(nowhere.lastTopLeft, (Point{0, 10}));
}

// A legacy corner is a top-left point in global coordinates. With the panel's size it gives a
// frame, and a frame on a display is turned into an offset. At x = -500 the panel touches neither
// display, so just the corner is kept, which is still enough for the spots not to be empty.
TEST(PanelPlacement, MigratingALegacyCorner) {
  FloatingPanelSpots onA = P::migrating({100, 700}, {200, 100}, {kLeft, kRight});
  EXPECT_EQ(onA.lastDisplayID, "A");
  EXPECT_EQ(onA.offsets.at("A"), (Point{100, 100}));
  FloatingPanelSpots outside = P::migrating({-500, 700}, {200, 100}, {kLeft, kRight});
  EXPECT_EQ(outside.lastDisplayID, std::nullopt);
  EXPECT_TRUE(outside.offsets.empty());
  EXPECT_EQ(outside.lastTopLeft, (Point{-500, 700}));
  EXPECT_FALSE(outside.isEmpty());
  EXPECT_TRUE(FloatingPanelSpots::empty().isEmpty());
}

TEST(PanelSpots, JsonRoundTripAndLenientReading) {
  FloatingPanelSpots spots;
  spots.lastDisplayID = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
  spots.offsets = {{"A", {100.5, 20}}, {"B", {-3, 4}}};
  spots.lastTopLeft = Point{1500, 400};
  auto back = FloatingPanelSpots::fromJson(spots.json());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, spots);
  // The offsets are written even when there are none, since reading requires them; the unset
  // members are left out.
  EXPECT_EQ(FloatingPanelSpots::empty().json(), "{\"offsets\":{}}");

  struct Case {
    const char* name;
    std::string text;
    std::optional<FloatingPanelSpots> expected;  // none: does not decode
  };
  FloatingPanelSpots onlyA;
  onlyA.offsets = {{"A", {1, 2}}};
  // A faulty offset costs only its own entry, while a faulty display id or corner, or missing
  // offsets, rejects the whole text.
  const Case cases[] = {
      {"only offsets", R"({"offsets":{}})", FloatingPanelSpots::empty()},
      {"other members ignored", R"({"offsets":{"A":[1,2]},"size":7})", onlyA},
      {"a bad offset is dropped", R"({"offsets":{"A":[1,2],"B":[1],"C":"x","D":[1,2,3]}})", onlyA},
      {"no offsets", R"({"lastTopLeft":[1,2]})", std::nullopt},
      {"offsets not an object", R"({"offsets":[]})", std::nullopt},
      {"display id not a string", R"({"offsets":{},"lastDisplayID":3})", std::nullopt},
      {"corner not a point", R"({"offsets":{},"lastTopLeft":"1,2"})", std::nullopt},
      {"not JSON", "floatingPanelSpots", std::nullopt},
      {"too long", std::string(FloatingPanelSpots::maxJsonBytes + 1, ' '), std::nullopt},
  };
  for (const Case& c : cases) {
    auto decoded = FloatingPanelSpots::fromJson(c.text);
    EXPECT_EQ(decoded.has_value(), c.expected.has_value()) << c.name;
    // The check above does not stop the test, so both values are tested before they are read.
    if (decoded && c.expected) {
      EXPECT_EQ(*decoded, *c.expected) << c.name;
    }
  }
}

}  // namespace
}  // namespace vorbel
