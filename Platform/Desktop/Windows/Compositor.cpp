#include "Platform/Desktop/Windows/Compositor.h"

#include <QGuiApplication>
#include <QWidget>

#include "Platform/Desktop/Windows/X11Window.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace vorbel {

std::string compositorSelection(int screen) { return "_NET_WM_CM_S" + std::to_string(screen); }

int screenOfDisplay(const std::string& display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return 0;
  const std::size_t dot = display.find('.', colon);
  if (dot == std::string::npos || dot + 1 >= display.size()) return 0;
  return std::atoi(display.c_str() + dot + 1);
}

bool displayComposites() {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
  const char* display = std::getenv("DISPLAY");
  const xcb_atom_t selection = x11Atom(connection, compositorSelection(screenOfDisplay(display ? display : "")));
  if (selection == XCB_ATOM_NONE) return false;
  const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr), &std::free);
  return owner && owner->owner != XCB_WINDOW_NONE;
}

void askForBlurBehind(QWidget& window) {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return;
  const xcb_atom_t blur = x11Atom(connection, "_KDE_NET_WM_BLUR_BEHIND_REGION");
  if (blur == XCB_ATOM_NONE) return;
  // An empty region asks for the whole window.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), blur,
                      XCB_ATOM_CARDINAL, 32, 0, nullptr);
  xcb_flush(connection);
}

}  // namespace vorbel
