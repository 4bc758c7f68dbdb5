// A desktop widget's window moved between screens of different scales.
#include "WidgetHost/WidgetWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "tests/MixedScales/ScreenOfScale.h"

namespace vorbel {
namespace {

using testing::screenOfScale;

QImage pictureAt(double ratio) {
  QImage picture(QSize(40, 40) * ratio, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::darkCyan);
  picture.setDevicePixelRatio(ratio);
  return picture;
}

// The host is asked for a picture at the new scale only when the window lands on a screen of
// another scale than its picture's.
TEST(WidgetWindowScale, ItsPictureIsAskedForAgainOnlyOnAScreenOfAnotherScale) {
  struct Case {
    const char* name;
    double pictureScale, screenScale;
    int asked;
  };
  for (const Case& c : {Case{"to a screen of twice the scale", 1, 2, 1}, Case{"back to scale 1", 2, 1, 1},
                        Case{"within its scale", 1, 1, 0}}) {
    SCOPED_TRACE(c.name);
    int asked = 0;
    WidgetWindow window(QSize(40, 40), {.rescaled = [&] { ++asked; }}, [] { return true; });
    const QScreen* start = screenOfScale(c.pictureScale);
    const QScreen* target = screenOfScale(c.screenScale);
    ASSERT_TRUE(start && target);
    window.move(start->geometry().topLeft() + QPoint(10, 10));
    window.setPicture(pictureAt(c.pictureScale), "CPU");
    window.show();
    QCoreApplication::processEvents();
    window.move(target->geometry().topLeft() + QPoint(60, 60));
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, c.asked);
  }
}

}  // namespace
}  // namespace vorbel
