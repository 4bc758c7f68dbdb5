#pragma once
// The application's main menu: the Vorbel menu with the settings, the feedback mail and the
// diagnostics copy; the Edit menu; the Window menu. It has no Quit item (the dropdown's footer
// quits) and no Help menu. Keys are written as Qt key sequences, Control standing where the
// menu's shortcut modifier is.
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

enum class MenuCommand {
  openSettings, sendFeedback, copyDiagnostics,                // answered by the application
  undo, redo, cut, copy, paste, selectAll, close, minimize,  // go to the focused window
};

struct MainMenuItem {
  std::string title;  // empty for a separator
  std::string key;    // empty: no key equivalent
  std::optional<MenuCommand> command;
  bool isSeparator() const { return title.empty(); }
  bool operator==(const MainMenuItem&) const = default;
};

struct MainMenuSection {
  std::string title;
  std::vector<MainMenuItem> items;
  bool operator==(const MainMenuSection&) const = default;
};

// The menus in order: "Vorbel", "Edit", "Window".
std::vector<MainMenuSection> makeMainMenu();
MainMenuSection makeEditMenu();
MainMenuSection makeWindowMenu();

// Whether the command is the application's own (the others act on the focused window).
bool isApplicationCommand(MenuCommand command);

// The tray item's context menu, which Linux users expect on a right click: "Open" (the
// dropdown), the Vorbel menu's items, and "Quit".
struct TrayMenuItem {
  enum class Action { open, command, quit };
  std::string title;  // empty for a separator
  Action action = Action::command;
  std::optional<MenuCommand> command;  // for `command`
  bool isSeparator() const { return title.empty(); }
  bool operator==(const TrayMenuItem&) const = default;
};
std::vector<TrayMenuItem> makeTrayMenu();

}  // namespace vorbel
