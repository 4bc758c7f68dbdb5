// The welcome tells the user where the monitor is on this desktop: the tray, at the corner the
// tray item is at, or a window of its own.
#include "MonitorUI/Settings/WelcomeView.h"
#include "Platform/ViewKit/Rendering.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using Corner = WelcomePlace::Corner;

// Two screens side by side, y-up: a 1920 x 1080 one and a 1280 x 1024 one to its right.
const std::vector<Rect> kScreens{{{0, 0}, {1920, 1080}}, {{1920, 0}, {1280, 1024}}};

// Screens use y-up coordinates, so a larger y means nearer the top. The two flags of Corner read
// as top, then left: {true, false} is top right and {false, true} is bottom left.
TEST(WelcomePlaceTest, TheTrayItemsCornerOnTheScreenThatHoldsIt) {
  struct Case {
    const char* name;
    Rect item;
    std::optional<Corner> corner;
  };
  // The corner comes from the half of its own screen the item lies in. On the second screen x runs
  // from 1920 to 3200 and y from 0 to 1024, so the middle is (2560, 512), and an item at (3150,
  // 1000) is top right. The sizeless click at (1920, 1080) lies on the outer edge of the first
  // screen and above the top of the second, so a screen's far edges must count as part of it.
  const Case cases[] = {
      {"top right panel", {{1850, 1052}, {24, 24}}, Corner{true, false}},
      {"bottom right panel", {{1850, 4}, {24, 24}}, Corner{false, false}},
      {"bottom left panel", {{40, 4}, {24, 24}}, Corner{false, true}},
      {"top left panel", {{40, 1052}, {24, 24}}, Corner{true, true}},
      {"top right of the second screen", {{3150, 1000}, {24, 24}}, Corner{true, false}},
      {"a click at the far corner, no size", {{1920, 1080}, {0, 0}}, Corner{true, false}},
      {"off every screen", {{5000, 5000}, {24, 24}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(WelcomePlace::cornerOf(c.item, kScreens), c.corner) << c.name;
  // With no screens there is nothing to measure against, so even an ordinary position gives no
  // corner.
  EXPECT_EQ(WelcomePlace::cornerOf({{10, 10}, {24, 24}}, {}), std::nullopt);
}

TEST(WelcomePlaceTest, TheWelcomeSaysWhereToLook) {
  using Kind = WelcomePlace::Kind;
  const std::string picture = "The Vorbel readings in the tray of the panel";
  struct Case {
    const char* name;
    WelcomePlace place;
    std::string heading;
    std::string sentence;
    bool showsPanel;
  };
  // An unknown corner still counts as a tray: the heading and the picture stay, and only the
  // sentence falls back to the general "on your panel".
  const Case cases[] = {
      {"tray, corner unknown", {Kind::tray, std::nullopt}, "Vorbel lives in your system tray",
       "Click the readings in the tray on your panel to open it.", true},
      {"tray at the bottom right", {Kind::tray, Corner{false, false}}, "Vorbel lives in your system tray",
       "Click the readings in the tray at the bottom right of your screen to open it.", true},
      {"tray at the top left", {Kind::tray, Corner{true, true}}, "Vorbel lives in your system tray",
       "Click the readings in the tray at the top left of your screen to open it.", true},
      {"no tray", {Kind::window, std::nullopt}, "Vorbel runs in a window",
       "This desktop shows no tray, so Vorbel shows its readings in a window of its own.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WelcomeView welcome;
    welcome.place = c.place;
    const AccessibilityNode said = accessibilityTree(welcome);
    EXPECT_NE(said.find(c.heading), nullptr);
    EXPECT_NE(said.find(c.sentence), nullptr);
    // The comparison works both ways: the panel picture must be there for a tray and must be
    // absent for a window.
    EXPECT_EQ(said.find(picture) != nullptr, c.showsPanel);
    EXPECT_EQ(said.find("Vorbel lives in your menu bar"), nullptr);
  }
}

}  // namespace
}  // namespace vorbel
