/*
 * Builds the menus as plain data, with no user interface involved. makeMainMenu puts the
 * application's own section first and takes the other two from their makers. makeTrayMenu reads
 * that first section back, so an item added there shows up in the tray menu as well.
 * isApplicationCommand decides how a chosen command is routed.
 */
#include "Vorbel/Menu/MainMenu.h"

namespace vorbel {

std::vector<MainMenuSection> makeMainMenu() {
  MainMenuSection application{"Vorbel",
                              {
                                  {"Settings\u2026", "Ctrl+,", MenuCommand::openSettings},
                                  {},
                                  {"Send Feedback\u2026", "", MenuCommand::sendFeedback},
                                  {"Copy Diagnostics", "", MenuCommand::copyDiagnostics},
                              }};
  // The application section has to stay first, because makeTrayMenu picks it by position with
  // front().
  return {application, makeEditMenu(), makeWindowMenu()};
}

MainMenuSection makeEditMenu() {
  return {"Edit",
          {
              {"Undo", "Ctrl+Z", MenuCommand::undo},
              {"Redo", "Ctrl+Shift+Z", MenuCommand::redo},
              {},
              {"Cut", "Ctrl+X", MenuCommand::cut},
              {"Copy", "Ctrl+C", MenuCommand::copy},
              {"Paste", "Ctrl+V", MenuCommand::paste},
              {"Select All", "Ctrl+A", MenuCommand::selectAll},
          }};
}

MainMenuSection makeWindowMenu() {
  return {"Window",
          {
              {"Close", "Ctrl+W", MenuCommand::close},
              {"Minimize", "Ctrl+M", MenuCommand::minimize},
          }};
}

std::vector<TrayMenuItem> makeTrayMenu() {
  std::vector<TrayMenuItem> items;
  items.push_back({"Open", TrayMenuItem::Action::open, std::nullopt});
  items.emplace_back();
  // Held in a named variable because the loop refers into it; before C++23, a temporary used in
  // the loop header would be destroyed before the first pass.
  const std::vector<MainMenuSection> menu = makeMainMenu();
  for (const MainMenuItem& item : menu.front().items) {
    if (item.isSeparator()) {
      items.emplace_back();
    } else {
      items.push_back({item.title, TrayMenuItem::Action::command, item.command});
    }
  }
  items.emplace_back();
  items.push_back({"Quit", TrayMenuItem::Action::quit, std::nullopt});
  return items;
}

// A command not listed here is treated as one for the focused widget or active window.
bool isApplicationCommand(MenuCommand command) {
  return command == MenuCommand::openSettings || command == MenuCommand::sendFeedback ||
         command == MenuCommand::copyDiagnostics;
}

}  // namespace vorbel
