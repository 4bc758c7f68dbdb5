// Screen maths, titled windows, the two kinds of panel and the shadow window, on the offscreen
// platform.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "Platform/Desktop/QtTestSupport.h"
#include "Platform/Desktop/Windows/DesktopWindow.h"
#include "Platform/Desktop/Windows/Panel.h"
#include "Platform/Desktop/Windows/QtGeometry.h"
#include "Platform/Desktop/Windows/Screens.h"
#include "Platform/Desktop/Windows/ShadowWindow.h"

namespace vorbel {

void PrintTo(const Rect& r, std::ostream* out) {
  *out << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}

namespace {

using testing::drainEvents;
using testing::runEventsUntil;

TEST(ScreenSpaceTest, FlipsBetweenYDownAndYUpAroundThePrimaryScreensBottom) {
  const ScreenSpace space(900);  // a primary screen of 900 points from y-down 0
  EXPECT_EQ(space.flip(Rect{{100, 0}, {400, 22}}), (Rect{{100, 878}, {400, 22}})) << "a bar at the top";
  EXPECT_EQ(space.flip(Rect{{0, 900}, {1920, 1080}}), (Rect{{0, -1080}, {1920, 1080}})) << "a screen below";
  EXPECT_EQ(space.flip(Point{5, 0}), (Point{5, 900}));
  const Rect any{{12.5, 300}, {40, 60.5}};
  EXPECT_EQ(space.flip(space.flip(any)), any);
}

TEST(ScreensTest, IdentifiersPreferTheDisplaysOwnFacts) {
  EXPECT_EQ(screenIdentifier("DEL", "U2720Q", "7F3K2", "DP-1"), "EDID:DEL:U2720Q:7F3K2");
  EXPECT_EQ(screenIdentifier("DEL", "U2720Q", "", "DP-1"), "U2720Q@DP-1");
  EXPECT_EQ(screenIdentifier("", "", "", "HDMI-A-1"), "HDMI-A-1");
  EXPECT_EQ(screenIdentifier("", "", "", ""), "");
}

TEST(ScreensTest, TheQtScreensAreDescribedInTheYUpSpace) {
  const QtScreens screens;
  const auto list = screens.screens();
  ASSERT_FALSE(list.empty());
  const ScreenInfo& primary = list.front();
  EXPECT_EQ(primary.frame.minY(), 0) << "y = 0 is the primary screen's bottom";
  EXPECT_GT(primary.scale, 0);
}

TEST(DesktopWindowTest, ClosingHidesTheWindowAfterTellingAndShowBringsItBack) {
  DesktopWindow window("Vorbel Details");
  auto* content = new QWidget;
  window.setContent(content);
  window.setContentSize({480, 320}, true, {300, 200});
  std::vector<std::string> events;
  window.setOnWillClose([&] { events.push_back(window.isVisible() ? "will close while visible" : "late"); });
  window.setOnSeenChanged([&](bool seen) { events.push_back(seen ? "seen" : "unseen"); });

  window.show();
  ASSERT_TRUE(runEventsUntil([&] { return window.isSeen(); }));
  EXPECT_EQ(window.widget()->size(), QSize(480, 320));
  window.widget()->close();
  EXPECT_FALSE(window.isVisible());
  window.show();
  ASSERT_TRUE(runEventsUntil([&] { return window.isSeen(); }));
  EXPECT_EQ(content->parentWidget(), window.widget()) << "the same content is shown again";
  EXPECT_EQ(events, (std::vector<std::string>{"seen", "will close while visible", "unseen", "seen"}));
  EXPECT_EQ(window.title(), "Vorbel Details");
  // Closed, it lets its native window (and Qt's picture of it) go; shown again in a new one, it
  // still follows whether it is seen.
  window.widget()->close();
  ASSERT_TRUE(runEventsUntil([&] { return window.widget()->windowHandle() == nullptr; }));
  window.show();
  ASSERT_TRUE(runEventsUntil([&] { return events.back() == "seen"; }));
  EXPECT_EQ(events.size(), 7u);
  EXPECT_EQ(window.widget()->size(), QSize(480, 320));
}

TEST(DesktopWindowTest, AWindowFollowingItsContentTakesTheContentsSize) {
  DesktopWindow window("Welcome");
  auto* content = new QWidget;
  content->setFixedSize(360, 240);
  window.setContent(content);
  window.followContentSize();
  window.show();
  ASSERT_TRUE(runEventsUntil([&] { return window.isSeen(); }));
  EXPECT_EQ(window.widget()->size(), QSize(360, 240));
  content->setFixedSize(360, 300);
  EXPECT_TRUE(runEventsUntil([&] { return window.widget()->size() == QSize(360, 300); }));
}

// A window placed low on its screen that then grows moves up rather than running past the
// bottom of the available area.
TEST(DesktopWindowTest, AWindowGrowingWithItsContentStaysWithinTheScreen) {
  DesktopWindow window("Speed Test");
  auto* content = new QWidget;
  content->setFixedSize(300, 200);
  window.setContent(content);
  window.followContentSize();
  window.show();
  ASSERT_TRUE(runEventsUntil([&] { return window.isSeen(); }));
  const QRect available = window.widget()->screen()->availableGeometry();
  ASSERT_GT(available.height(), 300);
  window.widget()->move(available.left() + 10, available.bottom() - 250);
  ASSERT_TRUE(runEventsUntil([&] { return window.widget()->frameGeometry().bottom() <= available.bottom(); }));

  content->setFixedSize(300, available.height() - 20);
  ASSERT_TRUE(runEventsUntil([&] { return window.widget()->height() == available.height() - 20; }));
  EXPECT_TRUE(runEventsUntil([&] { return available.contains(window.widget()->frameGeometry()); }))
      << window.widget()->frameGeometry().top() << " .. " << window.widget()->frameGeometry().bottom();
  EXPECT_EQ(window.widget()->frameGeometry().left(), available.left() + 10) << "only moved as far as needed";
}

// A content that scrolls and would be taller than the screen gets the screen's height, so the
// window's top and bottom stay on it; a window larger than its screen is centred with its title
// bar on the screen.
TEST(DesktopWindowTest, WindowsTallerThanTheScreenKeepTheirTitleBarOnIt) {
  class TallContent final : public QWidget {
   public:
    QSize sizeHint() const override { return {300, 5000}; }
  };
  DesktopWindow following("Vorbel");
  auto* tall = new TallContent;
  following.setContent(tall);
  following.followContentSize();
  following.show();
  ASSERT_TRUE(runEventsUntil([&] { return following.isSeen(); }));
  const QRect available = following.widget()->screen()->availableGeometry();
  ASSERT_LT(available.height(), 5000);
  EXPECT_TRUE(runEventsUntil([&] { return available.contains(following.widget()->frameGeometry()); }))
      << following.widget()->frameGeometry().top() << " .. " << following.widget()->frameGeometry().bottom();
  EXPECT_EQ(tall->height(), following.widget()->height());

  DesktopWindow fixed("Vorbel Details");
  fixed.setContent(new QWidget);
  const Size large{available.width() + 200.0, available.height() + 200.0};
  fixed.setContentSize(large, true, large);
  fixed.show();
  ASSERT_TRUE(runEventsUntil([&] { return fixed.isSeen(); }));
  fixed.centerOnScreen();
  const QRect frame = fixed.widget()->frameGeometry();
  EXPECT_EQ(frame.topLeft(), available.topLeft()) << frame.left() << ", " << frame.top();
}

// The window's frame, title bar included, lies within the screen's available area.
void expectWithin(const Rect& frame, const Rect& area, const char* name) {
  EXPECT_TRUE(frame.minX() >= area.minX() && frame.maxX() <= area.maxX() && frame.minY() >= area.minY() &&
              frame.maxY() <= area.maxY())
      << name << ": " << ::testing::PrintToString(frame);
}

// A window that wants more than a small screen's available area is cut down to it and placed
// within it, title bar included, whichever way it is sized; the user cannot make it larger.
TEST(DesktopWindowTest, WindowsFitASmallScreensAvailableArea) {
  class Content final : public QWidget {
   public:
    QSize sizeHint() const override { return {876, 688}; }
  };
  struct Case {
    const char* name;
    Rect area;
    std::function<void(DesktopWindow&)> size;
  };
  const Case cases[] = {
      {"following its content", {{40, 20}, {1000, 600}}, [](DesktopWindow& w) { w.followContentSize(); }},
      {"resizable down to a minimum", {{0, 0}, {1024, 600}}, [](DesktopWindow& w) { w.setContentSize({1000, 700}, true, {1000, 700}); }},
      {"of a fixed size", {{10, 10}, {512, 300}}, [](DesktopWindow& w) { w.setContentSize({740, 720}, false); }},
  };
  for (const Case& c : cases) {
    DesktopWindow window("Speed Test");
    window.setContent(new Content);
    window.setAvailableArea(c.area);
    c.size(window);
    window.centerOnScreen();
    window.show();
    ASSERT_TRUE(runEventsUntil([&] { return window.isSeen(); })) << c.name;
    expectWithin(window.frame(), c.area, c.name);
    const QSize largest = window.widget()->maximumSize();
    EXPECT_LE(largest.width(), c.area.size.width) << c.name;
    EXPECT_LE(largest.height(), c.area.size.height) << c.name;
  }
}

// A resizable window whose minimum is larger than a small screen's available area is not held
// at the area's size: it opens within the area and the user can still make it smaller; a
// minimum the area holds stays as it is.
TEST(DesktopWindowTest, AMinimumLargerThanTheScreenLeavesTheWindowResizable) {
  struct Case {
    const char* name;
    Rect area;
    QSize minimum;
  };
  for (const Case& c : {Case{"larger both ways", {{0, 0}, {512, 300}}, {1000, 700}},
                        Case{"taller only", {{40, 20}, {1200, 600}}, {1000, 700}},
                        Case{"fits", {{0, 0}, {1200, 800}}, {1000, 700}}}) {
    DesktopWindow window("Details");
    window.setContent(new QWidget);
    window.setAvailableArea(c.area);
    window.setContentSize({1000, 700}, true, {double(c.minimum.width()), double(c.minimum.height())});
    window.centerOnScreen();
    window.show();
    ASSERT_TRUE(runEventsUntil([&] { return window.isSeen(); })) << c.name;
    expectWithin(window.frame(), c.area, c.name);
    const QSize smallest = window.widget()->minimumSize(), largest = window.widget()->maximumSize();
    EXPECT_LT(smallest.width(), largest.width()) << c.name;
    EXPECT_LT(smallest.height(), largest.height()) << c.name;
    if (c.minimum.width() <= largest.width()) {
      EXPECT_EQ(smallest.width(), c.minimum.width()) << c.name;
    }
    if (c.minimum.height() <= largest.height()) {
      EXPECT_EQ(smallest.height(), c.minimum.height()) << c.name;
    }
    window.widget()->resize(smallest);
    EXPECT_EQ(window.widget()->size(), smallest) << c.name;
  }
}

// Escape reaches the window when its content leaves it: a plain Escape closes the window the
// way its close button does; one with a modifier, or one the content takes, leaves it open.
TEST(DesktopWindowTest, EscapeTheContentLeavesClosesTheWindow) {
  class Content final : public QWidget {
   public:
    bool takesEscape = false;

   protected:
    void keyPressEvent(QKeyEvent* event) override { event->setAccepted(takesEscape && event->key() == Qt::Key_Escape); }
  };
  struct Case {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    bool contentTakesIt;
    bool closes;
  };
  for (const Case& c : {Case{"plain", Qt::NoModifier, false, true}, Case{"from the keypad", Qt::KeypadModifier, false, true},
                        Case{"with Shift", Qt::ShiftModifier, false, false}, Case{"with Ctrl", Qt::ControlModifier, false, false},
                        Case{"taken by the content", Qt::NoModifier, true, false}}) {
    DesktopWindow window("Speed Test");
    auto* content = new Content;
    content->takesEscape = c.contentTakesIt;
    window.setContent(content);
    window.setContentSize({300, 200}, false);
    int willClose = 0;
    window.setOnWillClose([&] { ++willClose; });
    window.show();
    ASSERT_TRUE(runEventsUntil([&] { return window.isSeen(); })) << c.name;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, c.modifiers);
    QApplication::sendEvent(content, &escape);
    EXPECT_EQ(!window.isVisible(), c.closes) << c.name;
    EXPECT_EQ(willClose, c.closes ? 1 : 0) << c.name;
  }
}

TEST(DesktopWindowTest, MinimisingIsReported) {
  DesktopWindow window("Settings");
  window.setContentSize({200, 100}, false);
  std::vector<bool> minimized;
  window.setOnMinimizedChanged([&](bool now) { minimized.push_back(now); });
  window.show();
  ASSERT_TRUE(runEventsUntil([&] { return window.isSeen(); }));
  window.minimize();
  ASSERT_TRUE(runEventsUntil([&] { return window.isMinimized(); }));
  EXPECT_FALSE(window.isSeen());
  window.show();
  ASSERT_TRUE(runEventsUntil([&] { return !window.isMinimized(); }));
  EXPECT_EQ(minimized, (std::vector<bool>{true, false}));
}

// The title bar offers only what can work: no maximise for a window the user cannot size, no
// minimise for one nothing would bring back. Changing it leaves a shown window shown.
TEST(DesktopWindowTest, TheTitleBarOffersOnlyButtonsThatWork) {
  struct Case {
    const char* what;
    std::function<void(DesktopWindow&)> style;
    bool minimize, maximize;
  };
  const std::vector<Case> cases{
      {"resizable", [](DesktopWindow& w) { w.setContentSize({300, 200}, true, {100, 100}); }, true, true},
      {"fixed size", [](DesktopWindow& w) { w.setContentSize({300, 200}, false); }, true, false},
      {"following its content", [](DesktopWindow& w) { w.followContentSize(); }, true, false},
      {"fixed size, not minimisable",
       [](DesktopWindow& w) {
         w.setContentSize({300, 200}, false);
         w.setMinimizable(false);
       },
       false, false},
      {"resizable, not minimisable",
       [](DesktopWindow& w) {
         w.setMinimizable(false);
         w.setContentSize({300, 200}, true, {100, 100});
       },
       false, true},
  };
  for (const Case& c : cases) {
    DesktopWindow window("Window");
    window.show();
    c.style(window);
    const Qt::WindowFlags flags = window.widget()->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << c.what;
    EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), c.minimize) << c.what;
    EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), c.maximize) << c.what;
    EXPECT_TRUE(window.isVisible()) << c.what;
  }
}

TEST(DesktopWindowTest, FramesAreSetAndReadInTheYUpSpace) {
  DesktopWindow window("Speed Test");
  window.setContentSize({300, 200}, true);
  window.show();
  ASSERT_TRUE(runEventsUntil([&] { return window.isSeen(); }));
  const Rect frame{{40, 100}, {300, 200}};
  window.setFrame(frame);
  EXPECT_TRUE(runEventsUntil([&] { return window.frame() == frame; })) << ::testing::PrintToString(window.frame());
}

// Sends a mouse event at a point of the screen to the panel's window, as the platform would.
void mouse(Panel& panel, QEvent::Type type, QPointF global, Qt::MouseButton button,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWindow* window = panel.widget()->windowHandle();
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent event(type, window->mapFromGlobal(global), global, button, held, modifiers);
  QApplication::sendEvent(window, &event);
}

// Counts the presses and releases that reach the content.
class ClickCounter final : public QWidget {
 public:
  int presses = 0, releases = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
  void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

class FloatingPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content_ = new ClickCounter;
    panel_.setContent(content_);
    panel_.setFrame({{200, 300}, {240, 120}});
    panel_.show();
    ASSERT_TRUE(runEventsUntil([&] { return panel_.isSeen(); }));
    start_ = panel_.frame();
    origin_ = panel_.widget()->windowHandle()->mapToGlobal(QPointF(0, 0));
  }

  // A point of the screen, given from the panel's first top-left corner.
  QPointF at(double x, double y) const { return origin_ + QPointF(x, y); }

  Panel panel_{PanelKind::floating};
  ClickCounter* content_ = nullptr;
  Rect start_;
  QPointF origin_;
};

TEST_F(FloatingPanelTest, APressThatMovesLessThanThreePointsIsAClick) {
  mouse(panel_, QEvent::MouseButtonPress, at(50, 50), Qt::LeftButton);
  EXPECT_EQ(content_->presses, 0) << "the press is held back";
  mouse(panel_, QEvent::MouseMove, at(52.9, 50), Qt::NoButton);
  mouse(panel_, QEvent::MouseButtonRelease, at(52.9, 50), Qt::LeftButton);
  EXPECT_EQ(content_->presses, 1);
  EXPECT_EQ(content_->releases, 1);
  EXPECT_FALSE(panel_.dragStarted());
  EXPECT_EQ(panel_.frame(), start_);
}

TEST_F(FloatingPanelTest, AMoveOfThreePointsDragsThePanel) {
  std::vector<bool> moves;
  panel_.setOnMoved([&](bool byDrag) { moves.push_back(byDrag); });
  mouse(panel_, QEvent::MouseButtonPress, at(50, 50), Qt::LeftButton);
  mouse(panel_, QEvent::MouseMove, at(53, 50), Qt::NoButton);
  EXPECT_TRUE(panel_.dragStarted());
  mouse(panel_, QEvent::MouseMove, at(63, 40), Qt::NoButton);
  ASSERT_TRUE(runEventsUntil([&] { return panel_.frame().minX() == start_.minX() + 13; }));
  EXPECT_EQ(panel_.frame().minY(), start_.minY() + 10) << "up in the y-up space";
  mouse(panel_, QEvent::MouseButtonRelease, at(63, 40), Qt::LeftButton);
  EXPECT_FALSE(panel_.dragStarted());
  EXPECT_EQ(content_->presses, 0) << "a drag is no click";
  ASSERT_FALSE(moves.empty());
  EXPECT_TRUE(moves.back());

  panel_.setFrame(start_);
  ASSERT_TRUE(runEventsUntil([&] { return panel_.frame() == start_; }));
  EXPECT_FALSE(moves.back()) << "a move by code is no drag";
}

TEST(PanelDragTest, ADraggedPanelKeepsAGrabsWorthOnTheScreen) {
  const Rect screen{{0, 0}, {1280, 720}};
  const double m = kPanelGrabMargin;
  struct Case {
    const char* name;
    Rect frame;
    Rect expected;
  };
  const Case cases[] = {
      {"inside stays", {{100, 100}, {486, 369}}, {{100, 100}, {486, 369}}},
      {"partly past the right edge stays", {{1000, 100}, {486, 369}}, {{1000, 100}, {486, 369}}},
      {"nearly all past the right edge", {{1270, 100}, {486, 369}}, {{1280 - m, 100}, {486, 369}}},
      {"nearly all past the bottom", {{100, 710}, {486, 369}}, {{100, 720 - m}, {486, 369}}},
      {"nearly all past the left and top", {{-480, -360}, {486, 369}}, {{m - 486, m - 369}, {486, 369}}},
      {"a panel smaller than the margin stays whole", {{-20, 700}, {30, 30}}, {{0, 690}, {30, 30}}},
  };
  for (const Case& c : cases) EXPECT_EQ(keptGrabbable(c.frame, screen), c.expected) << c.name;
}

// A pointer where no monitor shows (beside the shorter of two) keeps the panel on the monitor
// nearest to it, not on none.
TEST(PanelDragTest, APointerOffEveryMonitorKeepsThePanelOnTheNearest) {
  const std::vector<Rect> monitors{{{0, 0}, {1920, 1080}}, {{1920, 0}, {1024, 600}}};  // y-down, tops aligned
  struct Case {
    const char* name;
    Point pointer;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {"on the tall one", {400, 900}, 0},
      {"on the short one", {2400, 300}, 1},
      {"below the short one", {2400, 1000}, 1},
      {"below the short one, by the tall one's edge", {1930, 1070}, 0},
      {"past the right of both", {3500, 200}, 1},
      {"left of both", {-300, 1000}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(screenNearest(c.pointer, monitors), c.expected) << c.name;
  EXPECT_EQ(screenNearest({10, 10}, {}), std::nullopt) << "no monitors";
}

TEST_F(FloatingPanelTest, DraggedPastEveryScreenItStaysGrabbableWhereItIsDropped) {
  const QRect area = panel_.widget()->screen()->availableGeometry();
  const QSize grab{int(kPanelGrabMargin), int(kPanelGrabMargin)};
  // What the panel's saved spot is read from.
  const auto shown = [&] { return toYDown(panel_.frame()).intersected(area).size(); };
  const QPointF pastBottomRight = QPointF(area.right(), area.bottom()) + QPointF(600, 400);
  mouse(panel_, QEvent::MouseButtonPress, at(50, 50), Qt::LeftButton);
  mouse(panel_, QEvent::MouseMove, at(60, 50), Qt::NoButton);
  mouse(panel_, QEvent::MouseMove, pastBottomRight, Qt::NoButton);
  mouse(panel_, QEvent::MouseButtonRelease, pastBottomRight, Qt::LeftButton);
  EXPECT_TRUE(runEventsUntil([&] { return shown() == grab; })) << shown().width() << "x" << shown().height();

  // Let go where no move reached: it lands there, kept grabbable too.
  const QPointF corner = QPointF(area.right(), area.bottom()) - QPointF(20, 20);
  mouse(panel_, QEvent::MouseButtonPress, corner, Qt::LeftButton);
  mouse(panel_, QEvent::MouseMove, corner - QPointF(10, 10), Qt::NoButton);
  mouse(panel_, QEvent::MouseButtonRelease, QPointF(area.left(), area.top()) - QPointF(600, 400), Qt::LeftButton);
  EXPECT_TRUE(runEventsUntil([&] { return shown() == grab && panel_.frame().minX() < area.left(); }))
      << ::testing::PrintToString(panel_.frame());
}

TEST_F(FloatingPanelTest, SecondaryAndControlPressesAskForTheMenu) {
  int asked = 0;
  QMenu menu;
  menu.addAction("Close Floating Panel");
  panel_.setMakeContextMenu([&]() -> QMenu* {
    ++asked;
    return asked == 1 ? &menu : nullptr;
  });
  mouse(panel_, QEvent::MouseButtonPress, at(10, 10), Qt::RightButton);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(runEventsUntil([&] { return menu.isVisible(); }));
  menu.hide();
  mouse(panel_, QEvent::MouseButtonPress, at(10, 10), Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(asked, 2) << "no menu this time, and nothing happens";
  EXPECT_EQ(content_->presses, 0);
}

TEST_F(FloatingPanelTest, ThePanelNeverTakesTheKeyboard) {
  const Qt::WindowFlags flags = panel_.widget()->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(panel_.widget()->testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST(DropdownPanelTest, KeysGoToTheHandlerAndAnOutsideCloseIsReported) {
  Panel panel(PanelKind::dropdown);
  panel.setContent(new QWidget);
  panel.setFrame({{100, 100}, {408, 200}});
  std::vector<PanelKeyPress> keys;
  panel.setOnKey([&](const PanelKeyPress& key) {
    keys.push_back(key);
    return key.key == Qt::Key_Escape;
  });
  int dismissed = 0;
  panel.setOnDismissed([&] { ++dismissed; });
  panel.show();
  ASSERT_TRUE(runEventsUntil([&] { return panel.isVisible(); }));

  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier);
  QApplication::sendEvent(panel.widget()->windowHandle(), &escape);
  QKeyEvent commandW(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier, "w");
  QApplication::sendEvent(panel.widget()->windowHandle(), &commandW);
  EXPECT_EQ(keys, (std::vector<PanelKeyPress>{{Qt::Key_Escape, false, true, false, false},
                                         {Qt::Key_W, true, false, false, false}}));

  panel.hide();
  EXPECT_EQ(dismissed, 0) << "hiding on request is no dismissal";
  panel.show();
  ASSERT_TRUE(runEventsUntil([&] { return panel.isVisible(); }));
  panel.widget()->close();  // what Qt does on a click outside a popup
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(panel.isVisible());

  // Closed past its wait, it lets its native window (and Qt's picture of it) go; shown again
  // in a new one, the keys still reach the handler.
  panel.setNativeWindowWait(std::chrono::milliseconds(0));
  panel.show();
  ASSERT_TRUE(runEventsUntil([&] { return panel.isVisible(); }));
  panel.hide();
  ASSERT_TRUE(runEventsUntil([&] { return panel.widget()->windowHandle() == nullptr; }));
  panel.show();
  ASSERT_TRUE(runEventsUntil([&] { return panel.isVisible(); }));
  ASSERT_TRUE(panel.widget()->windowHandle());
  QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(panel.widget()->windowHandle(), &again);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys.back().key, Qt::Key_Escape);
}

// The dropdown gives the keyboard to its content from the first opening on: the first Tab
// reaches the content, not Qt's search for a widget to focus, and so does the first key after
// opening again.
TEST(DropdownPanelTest, TheFirstKeyReachesTheContent) {
  struct KeyTaker final : QWidget {
    std::vector<int> keys;
    explicit KeyTaker(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    bool event(QEvent* event) override {
      if (event->type() != QEvent::KeyPress) return QWidget::event(event);
      keys.push_back(static_cast<QKeyEvent*>(event)->key());
      return true;
    }
  };
  Panel panel(PanelKind::dropdown);
  auto* content = new QWidget;  // the content sits inside a background, as the dropdown's does
  auto* taker = new KeyTaker(content);
  panel.setContent(content);
  panel.setFrame({{100, 100}, {408, 200}});
  for (int key : {Qt::Key_Tab, Qt::Key_Space}) {
    panel.show();
    ASSERT_TRUE(runEventsUntil([&] { return panel.isVisible(); }));
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(panel.widget()->windowHandle(), &press);
    panel.hide();
  }
  EXPECT_EQ(taker->keys, (std::vector<int>{Qt::Key_Tab, Qt::Key_Space}));
}

// Escape while a menu of the content is open over the dropdown closes the menu and leaves the
// dropdown open.
TEST(DropdownPanelTest, AMenuOpenAboveTakesTheKeys) {
  Panel panel(PanelKind::dropdown);
  auto* content = new QWidget;
  panel.setContent(content);
  panel.setFrame({{100, 100}, {408, 200}});
  std::vector<PanelKeyPress> keys;
  panel.setOnKey([&](const PanelKeyPress& key) {
    keys.push_back(key);
    return true;
  });
  panel.show();
  ASSERT_TRUE(runEventsUntil([&] { return panel.isVisible(); }));
  auto* menu = new QMenu(content);
  menu->addAction("General");
  menu->popup(QPoint(200, 200));
  ASSERT_TRUE(runEventsUntil([&] { return menu->isVisible(); }));
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(panel.widget()->windowHandle(), &escape);
  EXPECT_TRUE(runEventsUntil([&] { return !menu->isVisible(); }));
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(panel.isVisible());
}

TEST(ShadowWindowTest, TheShadowReachesPastThePanelBelowAndToTheSides) {
  // A 408 x 438 panel with the dropdown's look.
  const Rect panel{{992, 500}, {408, 438}};
  EXPECT_EQ(shadowWindowFrame(panel, {30, 24, 0.5, 14}), (Rect{{932, 416}, {528, 522}}));
  EXPECT_EQ(shadowWindowFrame(panel, {0, 0, 0.5, 14}), panel);

  ShadowWindow shadow({30, 24, 0.5, 14});
  shadow.place(panel);
  shadow.show();
  ASSERT_TRUE(runEventsUntil([&] { return shadow.isVisible(); }));
  EXPECT_EQ(shadow.frame(), (Rect{{932, 416}, {528, 522}}));
  EXPECT_TRUE(shadow.passesInput());
}

}  // namespace
}  // namespace vorbel
