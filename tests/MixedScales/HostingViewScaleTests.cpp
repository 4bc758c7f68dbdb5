// A hosted view whose window moves between screens of different scales.
#include "Platform/Desktop/Hosting/HostingView.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

#include <QApplication>
#include <QBackingStore>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

#include "tests/MixedScales/ScreenOfScale.h"

namespace vorbel {
namespace {

using testing::screenOfScale;

// Text and edges at half points: laid out for one scale, they fall elsewhere at the other.
View halfPointContent() {
  return VStack(0.5, {Text("CPU 42%").padding(2.5),
                      Rectangle().fill(ShapeStyle::foreground()).frame(FixedFrame{.width = 30.5, .height = 7.5}),
                      Text("GPU 7%").padding(Edge::leading, 3.5)})
      .padding(1.5);
}

// The view shown on the screen of `scale`: as a window of its own, or as the content of one
// (as the app's windows hold it).
struct Shown {
  QWidget window;
  std::unique_ptr<HostingView> own;  // a window of its own
  HostingView* view;
  Shown(double scale, bool asContent)
      : own(asContent ? nullptr : std::make_unique<HostingView>()), view(own ? own.get() : new HostingView(&window)) {
    if (asContent) {
      auto* layout = new QVBoxLayout(&window);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(view);
    }
    view->setRootView(halfPointContent());
    view->flush();
    shownWindow().resize(view->sizeHint());
    moveTo(scale);
    shownWindow().show();
    QCoreApplication::processEvents();
  }
  QWidget& shownWindow() { return *view->window(); }
  void moveTo(double scale) {
    const QScreen* screen = screenOfScale(scale);
    ASSERT_NE(screen, nullptr);
    shownWindow().move(screen->geometry().topLeft() + QPoint(20, 20));
    QCoreApplication::processEvents();
  }
  // What the window shows of the view, at its device pixels.
  QImage pixels() {
    QBackingStore* store = shownWindow().backingStore();
    if (!store || store->paintDevice()->devType() != QInternal::Image) return {};
    const double ratio = view->devicePixelRatioF();
    const QPoint at = view->mapTo(&shownWindow(), QPoint(0, 0));
    QImage image = static_cast<QImage*>(store->paintDevice())
                       ->copy(QRectF(at.x() * ratio, at.y() * ratio, view->width() * ratio, view->height() * ratio).toRect())
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    return image;
  }
};

// Moved to a screen of another scale, the window's next frame is what a window opened there
// shows: laid out and drawn at that screen's ratio, without waiting for anything to change.
TEST(HostingViewScale, AWindowMovedToAScreenOfAnotherScaleDrawsAtItsRatio) {
  struct Case {
    double from, to;
    bool asContent;
  };
  for (const Case c : {Case{1, 2, false}, Case{2, 1, false}, Case{1, 2, true}, Case{2, 1, true}}) {
    SCOPED_TRACE("from scale " + std::to_string(c.from) + " to " + std::to_string(c.to) +
                 (c.asContent ? ", as a window's content" : ", as a window"));
    Shown fresh(c.to, c.asContent);
    Shown moved(c.from, c.asContent);
    const int paints = moved.view->paintCount();
    moved.moveTo(c.to);
    ASSERT_EQ(moved.view->devicePixelRatioF(), c.to);
    EXPECT_EQ(moved.view->graph().environment().displayScale, c.to);
    EXPECT_GT(moved.view->paintCount(), paints);
    const QImage shown = moved.pixels();
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(shown == fresh.pixels());
  }
}

// Its screen tells of a change that leaves its scale as it was (a new frame, the same dots per
// inch): nothing is laid out or drawn again.
TEST(HostingViewScale, AScreenChangeThatKeepsTheScaleRedrawsNothing) {
  Shown shown(2, false);
  QScreen* screen = shown.view->screen();
  const int flushes = shown.view->flushCount(), paints = shown.view->paintCount();
  Q_EMIT screen->logicalDotsPerInchChanged(screen->logicalDotsPerInch());
  Q_EMIT screen->geometryChanged(screen->geometry());
  QCoreApplication::processEvents();
  EXPECT_EQ(shown.view->flushCount(), flushes);
  EXPECT_EQ(shown.view->paintCount(), paints);
}

}  // namespace
}  // namespace vorbel
