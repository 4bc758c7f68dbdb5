// A widget window on a real X server (Xvfb, no window manager): what it tells the window manager
// before it is mapped, read back from the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Desktop/Windows/RoundedMask.h"
#include "Platform/Desktop/Windows/X11Selections.h"
#include "Support/ChildProcess.h"
#include "Support/FixtureTree.h"
#include "Support/MenuSchemes.h"
#include "Support/X11Properties.h"
#include "WidgetHost/WidgetWindow.h"

namespace vorbel {
namespace {

using testing::FixtureTree;
using testing::XvfbDisplay;

constexpr const char* kX11Child = "VORBEL_WIDGET_WINDOW_TEST_CHILD";

TEST(WidgetWindowX11Child, BelongsToTheDesktopNotToTheTaskBar) {
  if (!std::getenv(kX11Child)) GTEST_SKIP() << "runs inside the X11 test below";
  WidgetWindow window(QSize(170, 170), {});
  window.show();
  xcb_connection_t* connection = x11Connection();
  ASSERT_TRUE(connection);
  const auto id = static_cast<xcb_window_t>(window.winId());
  const std::vector<std::uint32_t> states = testing::x11Property(connection, id, "_NET_WM_STATE");
  for (const char* state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_BELOW"}) {
    EXPECT_EQ(std::count(states.begin(), states.end(), x11Atom(connection, state)), 1) << state;
  }
  EXPECT_EQ(testing::x11Property(connection, id, "_NET_WM_DESKTOP"), std::vector<std::uint32_t>{0xFFFFFFFF});
}

// Without a compositor the transparent corners around the widget's rounded shape show black:
// the window is then shaped to that outline, as the dropdown is. Each showing and each new
// picture asks the display anew.
TEST(WidgetWindowTest, WhereNothingCompositesTheWindowIsShapedToTheWidgetsOutline) {
  bool composites = false;
  WidgetWindow window(QSize(364, 170), {}, [&] { return composites; });
  const QRegion outline = roundedRegion(QSize(364, 170), WidgetWindow::cornerRadius);
  window.show();
  EXPECT_EQ(window.mask(), outline);
  EXPECT_FALSE(window.mask().contains(QPoint(1, 1))) << "a corner is cut off";
  const struct {
    bool composites;
    QRegion mask;
  } pictures[] = {{true, QRegion()}, {false, outline}};
  for (const auto& picture : pictures) {
    composites = picture.composites;
    window.setPicture(QImage(364, 170, QImage::Format_ARGB32_Premultiplied), "Studio");
    EXPECT_EQ(window.mask(), picture.mask) << (picture.composites ? "composited" : "not composited");
  }
}

// The widget's menu, its submenus included, is as dark as the widgets are drawn, like the app's
// other menus.
TEST(WidgetWindowTest, TheContextMenuIsAsDarkAsTheWidget) {
  WidgetWindow window(QSize(170, 170), {.fillMenu = [](QMenu& menu) {
                        menu.addMenu(QStringLiteral("Add Widget"))->addAction(QStringLiteral("Machine"));
                        menu.addAction(QStringLiteral("Remove Widget"));
                      }});
  const std::unique_ptr<QMenu> menu = window.makeMenu();
  EXPECT_EQ(testing::menuSchemes(*menu), std::vector<ColorScheme>(2, ColorScheme::dark));
}

TEST(WidgetWindowUnderX11Test, BelongsToTheDesktopNotToTheTaskBar) {
  if (std::getenv(kX11Child)) GTEST_SKIP() << "this is the child";
  if (!XvfbDisplay::installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  FixtureTree folder;
  XvfbDisplay xvfb(folder.root());
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start:\n" << xvfb.log();
  std::vector<std::string> environment =
      testing::environmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", kX11Child});
  environment.push_back("DISPLAY=" + xvfb.display());
  environment.push_back("QT_QPA_PLATFORM=xcb");
  environment.push_back(std::string(kX11Child) + "=1");
  testing::expectChildPasses(folder.root(), "WidgetWindowX11Child.*", environment);
}

}  // namespace
}  // namespace vorbel
