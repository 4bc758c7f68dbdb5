// What follows a screen's scale hears of it: the tray item (which draws at the primary screen's
// scale until a tray window tells its own) and the list of screens windows are placed by.
#include "Platform/Desktop/StatusItem/StatusItem.h"
#include "Platform/Desktop/Windows/Screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vorbel {
namespace {

QScreen* other(const QScreen* screen) {
  for (QScreen* candidate : QGuiApplication::screens()) {
    if (candidate != screen) return candidate;
  }
  return nullptr;
}

// Qt says these when the desktop's scale changes (Xft.dpi, a monitor's settings) or the primary
// screen moves; offscreen they can only be said for it.
struct ScaleNews {
  std::string name;
  std::function<void()> say;
};

std::vector<ScaleNews> scaleNews() {
  QScreen* primary = QGuiApplication::primaryScreen();
  return {{"its dots per inch", [=] { Q_EMIT primary->logicalDotsPerInchChanged(192); }},
          {"its frame in points", [=] { Q_EMIT primary->geometryChanged(QRect(0, 0, 400, 300)); }},
          {"another primary screen", [=] { Q_EMIT qGuiApp->primaryScreenChanged(other(primary)); }}};
}

TEST(ScreenScaleFollowing, TheTrayItemIsAskedToDrawAgainWhenThePrimaryScreensScaleMayHaveChanged) {
  ASSERT_EQ(QGuiApplication::screens().size(), 2);
  for (const ScaleNews& news : scaleNews()) {
    SCOPED_TRACE(news.name);
    StatusItem item;
    EXPECT_EQ(item.iconRoom().pixelRatio, QGuiApplication::primaryScreen()->devicePixelRatio());
    int asked = 0;
    item.setOnRoomChanged([&] { ++asked; });
    news.say();
    EXPECT_EQ(asked, 1);
  }
}

TEST(ScreenScaleFollowing, AScreensScaleChangeIsToldLikeAChangeOfItsFrames) {
  QtScreens screens;
  int changes = 0;
  screens.setOnChange([&] { ++changes; });
  for (QScreen* screen : QGuiApplication::screens()) Q_EMIT screen->logicalDotsPerInchChanged(144);
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace vorbel
