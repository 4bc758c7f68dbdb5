#include "Vorbel/Windows/WindowPlacement.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

const ScreenInfo kMain{"EDID:A:B:1", "main", {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1056}}, 1};
// 1280 x 1024 pixels at twice the scale, right of the main screen and level with its top.
const ScreenInfo kDoubled{"EDID:C:D:2", "side", {{1920, 568}, {640, 512}}, {{1920, 568}, {640, 488}}, 2};

TEST(WindowPlacementTest, ANewWindowOpensOnTheScreenOfTheDropdownElseThePointerElseThePrimary) {
  struct Case {
    const char* name;
    std::vector<ScreenInfo> screens;
    std::optional<Rect> dropdownItem;
    std::optional<Point> pointer;
    std::optional<Rect> expected;
  };
  const Case cases[] = {
      {"the dropdown's item on the side screen", {kMain, kDoubled}, Rect{{2530, 1057}, {22, 22}}, Point{10, 10},
       kDoubled.visibleFrame},
      {"the item told past the side screen's edge", {kMain, kDoubled}, Rect{{2549, 1057}, {22, 22}}, std::nullopt,
       kDoubled.visibleFrame},
      {"no dropdown: the pointer's screen", {kMain, kDoubled}, std::nullopt, Point{2000, 700}, kDoubled.visibleFrame},
      {"neither: the primary screen", {kMain, kDoubled}, std::nullopt, std::nullopt, kMain.visibleFrame},
      {"no screens", {}, std::nullopt, Point{2000, 700}, std::nullopt},
  };
  for (const Case& c : cases) {
    FakeScreens screens;
    screens.list = c.screens;
    screens.pointerAt = c.pointer;
    const WindowPlacement placement(screens, [&] { return c.dropdownItem; });
    EXPECT_EQ(placement.openingArea(), c.expected) << c.name;
  }
  EXPECT_EQ(WindowPlacement().openingArea(), std::nullopt);
}

}  // namespace
}  // namespace vorbel
