// The floating panel's window: its context menu built from the controller's description and
// its entries reaching the controller; sizes and moves reported back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "Platform/Desktop/Windows/MenuTitles.h"
#include "Support/MenuSchemes.h"
#include "Vorbel/Windows/FloatingPanel.h"

namespace vorbel {
namespace {

TEST(FloatingPanelWindowTest, TheMenuHasLayoutsWithACheckMarkEditDetailsAndClose) {
  std::vector<std::string> called;
  FloatingPanelHooks hooks;
  FloatingPanelMenu described;
  described.layouts = {{"general", "General", true}, {"heat", "Heat", false}};
  described.canOpenDetails = false;
  hooks.menu = [&] { return described; };
  hooks.pickLayout = [&](const std::string& id) { called.push_back("pick " + id); };
  hooks.editLayouts = [&] { called.push_back("edit"); };
  hooks.openDetails = [&] { called.push_back("details"); };
  hooks.closeFromMenu = [&] { called.push_back("close"); };
  FloatingPanel panel(new HostingView(), hooks);

  std::unique_ptr<QMenu> menu(panel.makeMenu());
  EXPECT_EQ(testing::menuSchemes(*menu), std::vector<ColorScheme>(2, ColorScheme::dark)) << "as dark as the panel";
  const QList<QAction*> items = menu->actions();
  ASSERT_EQ(items.size(), 5);
  EXPECT_EQ(items[0]->text(), "Layout");
  EXPECT_EQ(items[1]->text(), QString::fromUtf8("Edit Layouts\u2026"));
  EXPECT_TRUE(items[2]->isSeparator());
  EXPECT_EQ(items[3]->text(), QString::fromUtf8("Open Details\u2026"));
  EXPECT_FALSE(items[3]->isEnabled());
  EXPECT_EQ(items[4]->text(), "Close Floating Panel");

  const QList<QAction*> layouts = items[0]->menu()->actions();
  ASSERT_EQ(layouts.size(), 2);
  EXPECT_TRUE(layouts[0]->isChecked());
  EXPECT_FALSE(layouts[1]->isChecked());
  layouts[1]->trigger();
  items[1]->trigger();
  items[4]->trigger();
  EXPECT_EQ(called, (std::vector<std::string>{"pick heat", "edit", "close"}));
}

TEST(FloatingPanelWindowTest, ALongLayoutNameIsShortenedInTheMenuAndShownWholeAsItsTooltip) {
  const std::string name(257, 'L');
  FloatingPanelHooks hooks;
  FloatingPanelMenu described;
  described.layouts = {{"general", "General", false}, {"long", name, true}};
  hooks.menu = [&] { return described; };
  FloatingPanel panel(new HostingView(), hooks);
  std::unique_ptr<QMenu> menu(panel.makeMenu());
  QMenu* layouts = menu->actions().at(0)->menu();
  const QList<QAction*> items = layouts->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), "General");
  EXPECT_LE(layouts->fontMetrics().horizontalAdvance(items[1]->text()), widestMenuTitle);
  EXPECT_EQ(items[1]->toolTip().toStdString(), name);
  EXPECT_TRUE(items[1]->isChecked());
  EXPECT_LT(layouts->sizeHint().width(), widestMenuTitle + 150);
}

// Without a compositor a shadow window would be an opaque rectangle and a translucent tint, and
// the corners outside the rounded outline, would show black: the panel is then opaque and shaped
// to its outline. With one it casts its shadow, and keeps its own translucent tint only where
// the compositor blurs behind it; elsewhere the text of windows behind would read through it.
// Each showing asks the display anew.
TEST(FloatingPanelWindowTest, TheShadowAndTranslucencyFollowWhatTheDisplaysCompositorDoes) {
  Compositing compositing;
  FloatingPanel panel(new HostingView(), {}, [&] { return compositing; });
  panel.setFrame({{100, 100}, {300, 200}});
  const double ownTint = panel.background().tintOpacity();
  EXPECT_LT(ownTint, 1);
  const struct {
    const char* name;
    Compositing display;
    bool shadow;
    double tint;
    bool shaped;
  } displays[] = {
      {"no compositor", {false, false}, false, 1.0, true},
      {"a compositor that blurs", {true, true}, true, ownTint, false},
      {"a compositor without blur", {true, false}, true, 1.0, false},
      {"no compositor again", {false, false}, false, 1.0, true},
  };
  for (const auto& display : displays) {
    SCOPED_TRACE(display.name);
    compositing = display.display;
    panel.show();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.shadow().isVisible(), display.shadow);
    EXPECT_EQ(panel.background().tintOpacity(), display.tint);
    QApplication::sendPostedEvents();
    EXPECT_EQ(panel.panel().widget()->mask(),
              display.shaped ? roundedRegion({300, 200}, RoundedMaskRadius::floatingPanel) : QRegion());
    panel.hide();
    EXPECT_FALSE(panel.shadow().isVisible());
  }
}

TEST(FloatingPanelWindowTest, WithoutAMenuDescriptionThereIsNoMenu) {
  FloatingPanel panel(new HostingView(), {});
  EXPECT_EQ(panel.makeMenu(), nullptr);
}

}  // namespace
}  // namespace vorbel
