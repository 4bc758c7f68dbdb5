/*
 * Tests the main menu twice over: first as plain data, sections of items with a title, a key and a
 * command, then as the Qt actions a MainMenuBar builds from that data. The bar tests trigger
 * actions to see whether a command ends in the handler or in the focused field, and look at which
 * windows receive the bar's shortcut actions.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>

#include "Vorbel/Menu/MainMenu.h"
#include "Vorbel/Menu/MainMenuBar.h"

namespace vorbel {
namespace {

// Answers a pointer into the given menu, so the menu must outlive its use, and null when no
// section holds the command.
const MainMenuItem* find(const std::vector<MainMenuSection>& menu, MenuCommand command) {
  for (const auto& section : menu)
    for (const auto& item : section.items)
      if (item.command == command) return &item;
  return nullptr;
}

TEST(MainMenuTest, SettingsComeFirstWithControlCommaAndNothingQuits) {
  const auto menu = makeMainMenu();
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[0].title, "Vorbel");
  EXPECT_EQ(menu[0].items.front(), (MainMenuItem{"Settings\u2026", "Ctrl+,", MenuCommand::openSettings}));
  EXPECT_EQ(find(menu, MenuCommand::undo)->key, "Ctrl+Z");
  EXPECT_EQ(find(menu, MenuCommand::redo)->key, "Ctrl+Shift+Z");
  for (const auto& section : menu) {
    EXPECT_NE(section.title, "Help");
    for (const auto& item : section.items) {
      // Titles use the single ellipsis character, as in the Settings item above, so three separate
      // dots fail here.
      EXPECT_EQ(item.title.find("..."), std::string::npos) << item.title;
      EXPECT_EQ(item.title.find("Quit"), std::string::npos);
    }
  }
}

TEST(MainMenuBarTest, ApplicationCommandsGoToTheHandlerAndEditCommandsToTheFocusedField) {
  std::vector<MenuCommand> handled;
  MainMenuBar bar(makeMainMenu(), [&](MenuCommand command) { handled.push_back(command); });
  bar.action(MenuCommand::openSettings)->trigger();
  bar.action(MenuCommand::copyDiagnostics)->trigger();
  EXPECT_EQ(handled, (std::vector<MenuCommand>{MenuCommand::openSettings, MenuCommand::copyDiagnostics}));
  EXPECT_EQ(bar.action(MenuCommand::openSettings)->shortcut(), QKeySequence("Ctrl+,"));
  // Edit keys stay with the focused widget: the menu registers none of them.
  EXPECT_TRUE(bar.action(MenuCommand::copy)->shortcut().isEmpty());

  // The edit command acts on whichever widget has the focus, so the field has to be shown,
  // activated and focused, and the events processed, before the action is triggered.
  QLineEdit field;
  field.setText("reading");
  field.show();
  field.activateWindow();
  field.setFocus();
  QApplication::processEvents();
  if (QApplication::focusWidget() != &field) GTEST_SKIP() << "this platform gives no focus offscreen";
  bar.action(MenuCommand::selectAll)->trigger();
  EXPECT_EQ(field.selectedText(), "reading");
  // Still the two commands from above: selecting all went to the field and never reached the
  // handler.
  EXPECT_TRUE(handled.size() == 2);
}

TEST(MainMenuBarTest, AttachedWindowsGetTheShortcutsOfSettingsCloseAndMinimize) {
  MainMenuBar bar(makeMainMenu(), {});
  QWidget window;
  bar.attach(&window);
  QStringList keys;
  for (QAction* action : window.actions()) keys << action->shortcut().toString();
  EXPECT_EQ(keys, (QStringList{"Ctrl+,", "Ctrl+W", "Ctrl+M"}));
}

TEST(MainMenuBarTest, TitledWindowsGetTheShortcutsWhenShownAndToolWindowsDoNot) {
  MainMenuBar bar(makeMainMenu(), {});
  // Called before any window is shown, since it is the showing that gives a window its shortcuts.
  bar.attachToApplicationWindows();
  QWidget window;
  QWidget tool(nullptr, Qt::Tool | Qt::FramelessWindowHint);
  window.show();
  tool.show();
  // Has a parent and no window flag, so it is a part of the window and not a window itself; it
  // must get no actions of its own.
  QWidget child(&window);
  child.show();
  EXPECT_TRUE(window.actions().contains(bar.action(MenuCommand::close)));
  EXPECT_TRUE(tool.actions().isEmpty()) << "the dropdown and the panels handle their own keys";
  EXPECT_TRUE(child.actions().isEmpty());
}

}  // namespace
}  // namespace vorbel
