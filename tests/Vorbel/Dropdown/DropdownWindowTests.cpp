#include <gtest/gtest.h>

#include <QApplication>

#include "Vorbel/Dropdown/DropdownWindow.h"

namespace vorbel {
namespace {

class SizedContent final : public QWidget {
 public:
  QSize hint{408, 300};
  QSize sizeHint() const override { return hint; }
};

TEST(DropdownWindowTest, TheShadowFollowsThePanelAndGoesWithIt) {
  auto* content = new SizedContent;
  DropdownWindow window(content);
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

TEST(DropdownWindowTest, ADismissalTakesTheShadowAlong) {
  DropdownWindow window(new SizedContent);
  bool dismissed = false;
  window.setOnDismissed([&] { dismissed = true; });
  window.setFrame({{100, 100}, {408, 300}});
  window.show();
  window.panel().widget()->close();  // what a click outside the popup does
  EXPECT_TRUE(dismissed);
  EXPECT_FALSE(window.shadow().isVisible());
}

}  // namespace
}  // namespace vorbel
