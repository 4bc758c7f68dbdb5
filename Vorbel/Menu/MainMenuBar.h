#pragma once
// The main menu as Qt actions. A tray application has no menu bar of its own, so the menu is
// attached to each application window: its shortcuts then work while that window has the
// keyboard. The application's commands go to the handler; the Edit and Window commands go to
// the focused widget and the active window. The Edit keys are left to the focused widget
// itself (text fields handle them), so the menu never takes them away from it.
#include <functional>
#include <memory>
#include <vector>

#include "Vorbel/Menu/MainMenu.h"

class QAction;
class QMenuBar;
class QWidget;

namespace vorbel {

class MainMenuBar {
 public:
  MainMenuBar(const std::vector<MainMenuSection>& menu, std::function<void(MenuCommand)> applicationCommand);
  ~MainMenuBar();
  MainMenuBar(const MainMenuBar&) = delete;
  MainMenuBar& operator=(const MainMenuBar&) = delete;

  // The menu bar for a window that shows one.
  QMenuBar* menuBar() const { return bar_.get(); }
  // Makes the menu's shortcuts work in `window`.
  void attach(QWidget* window) const;
  // From now on attaches the shortcuts to every titled window of the application as it is
  // shown (not to the dropdown, panels and menus, which handle their own keys).
  void attachToApplicationWindows();
  // The action of a command (tests trigger them).
  QAction* action(MenuCommand command) const;

  // What a command does when it is not the application's own.
  static void sendToFocus(MenuCommand command);

 private:
  class WindowWatcher;

  std::unique_ptr<QMenuBar> bar_;
  std::vector<QAction*> shortcutActions_;
  std::unique_ptr<WindowWatcher> watcher_;
};

}  // namespace vorbel
