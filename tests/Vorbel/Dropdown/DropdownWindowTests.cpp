#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "Platform/Desktop/Hosting/HostingView.h"
#include "Vorbel/Dropdown/DropdownView.h"
#include "Vorbel/Dropdown/DropdownWindow.h"

namespace vorbel {
namespace {

class SizedContent final : public QWidget {
 public:
  QSize hint{408, 300};
  QSize sizeHint() const override { return hint; }
};

const auto composited = [] { return Compositing{true, false}; };

TEST(DropdownWindowTest, TheShadowFollowsThePanelAndGoesWithIt) {
  auto* content = new SizedContent;
  DropdownWindow window(content, composited);
  EXPECT_EQ(window.fittingHeight(), 300);

  window.setFrame({{992, 500}, {408, 438}});
  EXPECT_EQ(window.frame(), (Rect{{992, 500}, {408, 438}}));
  EXPECT_EQ(window.shadow().frame(), (Rect{{932, 416}, {528, 522}}));
  EXPECT_TRUE(window.shadow().passesInput());

  window.show();
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.shadow().isVisible());
  window.hide();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.shadow().isVisible());
}

TEST(DropdownWindowTest, AChangeOfTheContentsIdealSizeIsReported) {
  auto* content = new SizedContent;
  DropdownWindow window(content);
  int reports = 0;
  window.setOnContentResized([&] { ++reports; });
  window.setFrame({{100, 100}, {408, 300}});
  window.show();
  content->hint = {408, 500};
  content->updateGeometry();
  QApplication::sendPostedEvents();
  EXPECT_GE(reports, 1);
  EXPECT_EQ(window.fittingHeight(), 500);
}

// Each opening asks the display: without a compositor no shadow window (it would be an opaque
// rectangle), an opaque tint and the window shaped to its rounded outline, at every size (its
// corners would show black); with one, the shadow and no shape, and a tint nearly opaque only
// where the compositor blurs behind it: elsewhere the text of windows behind would read through
// the cards, so the tint is opaque. The window has an alpha channel only with a compositor.
TEST(DropdownWindowTest, TheLookFollowsWhatTheDisplaysCompositorDoes) {
  const struct {
    const char* name;
    Compositing display;
    bool shadow;
    double tint;
    bool shaped;
  } displays[] = {
      {"no compositor", {false, false}, false, 1.0, true},
      {"a compositor that blurs", {true, true}, true, DropdownLook::compositedTint, false},
      {"a compositor without blur", {true, false}, true, 1.0, false},
      {"no compositor again", {false, false}, false, 1.0, true},
  };
  Compositing compositing;
  DropdownWindow window(new SizedContent, [&] { return compositing; });
  for (const auto& display : displays) {
    SCOPED_TRACE(display.name);
    window.setFrame({{100, 100}, {408, 300}});
    compositing = display.display;
    window.show();
    QApplication::sendPostedEvents();
    EXPECT_EQ(window.look(), DropdownLook::forDisplay(display.display));
    EXPECT_EQ(window.look().blurBehind, display.display.blursBehind);
    EXPECT_EQ(window.shadow().isVisible(), display.shadow);
    EXPECT_EQ(window.background().tintOpacity(), display.tint);
    EXPECT_EQ(window.panel().isTranslucent(), !display.shaped) << "an alpha channel only where it shows";
    EXPECT_GE(window.background().tintOpacity(), 0.9) << "text behind never competes";
    const QWidget& shown = *window.panel().widget();
    EXPECT_EQ(shown.mask(), display.shaped ? roundedRegion({408, 300}, RoundedMaskRadius::dropdown) : QRegion());
    window.setFrame({{100, 100}, {408, 520}});
    QApplication::sendPostedEvents();
    EXPECT_EQ(shown.mask(), display.shaped ? roundedRegion({408, 520}, RoundedMaskRadius::dropdown) : QRegion());
    window.hide();
  }
}

TEST(DropdownWindowTest, ADismissalTakesTheShadowAlong) {
  DropdownWindow window(new SizedContent, composited);
  bool dismissed = false;
  window.setOnDismissed([&] { dismissed = true; });
  window.setFrame({{100, 100}, {408, 300}});
  window.show();
  window.panel().widget()->close();  // what a click outside the popup does
  EXPECT_TRUE(dismissed);
  EXPECT_FALSE(window.shadow().isVisible());
}

TEST(DropdownWindowTest, AClickOnAFooterButtonReachesItsAction) {
  auto* hosting = new HostingView();
  int quits = 0;
  DropdownView view;
  view.actions.quit = [&] { ++quits; };
  hosting->setRootView(View(view));
  DropdownWindow window(hosting);
  window.setFrame({{100, 100}, {408, window.fittingHeight()}});
  window.show();
  hosting->flush();
  const AccessibilityNode tree = hosting->graph().accessibilityTree();
  const AccessibilityNode* quit = tree.find("Quit");
  ASSERT_TRUE(quit);
  const QPointF at(quit->frame.midX(), quit->frame.midY());
  QMouseEvent press(QEvent::MouseButtonPress, at, hosting->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
  QMouseEvent release(QEvent::MouseButtonRelease, at, hosting->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
  QApplication::sendEvent(hosting, &press);
  QApplication::sendEvent(hosting, &release);
  EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace vorbel
