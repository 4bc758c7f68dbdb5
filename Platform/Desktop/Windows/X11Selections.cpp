/*
 * Asks the X server for atoms and selection owners over Qt's own connection, and reads the screen
 * number out of DISPLAY. A failed request comes back as a null pointer or a NONE value.
 */
#include "Platform/Desktop/Windows/X11Selections.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace vorbel {

xcb_connection_t* x11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t x11Atom(xcb_connection_t* connection, const std::string& name) {
  // The 0 lets the server make an atom nobody has used yet, so NONE here means a failed request.
  // Replies from xcb are the caller's to release with free().
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t selectionOwner(xcb_connection_t* connection, xcb_atom_t selection) {
  if (selection == XCB_ATOM_NONE) return XCB_WINDOW_NONE;
  const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr), &std::free);
  return owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
}

int screenOfDisplay(const std::string& display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return 0;
  // Looked for after the last colon, so dots in a host name do not count: "my.host:1.2" gives 2,
  // while ":1" and ":1." give 0.
  const std::size_t dot = display.find('.', colon);
  if (dot == std::string::npos || dot + 1 >= display.size()) return 0;
  return std::atoi(display.c_str() + dot + 1);
}

int displayScreen() {
  const char* display = std::getenv("DISPLAY");
  return screenOfDisplay(display ? display : "");
}

}  // namespace vorbel
