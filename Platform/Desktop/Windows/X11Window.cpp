#include "Platform/Desktop/Windows/X11Window.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdint>

namespace vorbel {

void showOnAllDesktops(QWidget& window) {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return;
  const xcb_atom_t desktop = x11Atom(connection, "_NET_WM_DESKTOP");
  if (desktop == XCB_ATOM_NONE) return;
  constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
  const auto id = static_cast<xcb_window_t>(window.winId());
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
  if (window.isVisible()) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = desktop;
    message.data.data32[0] = allDesktops;
    message.data.data32[1] = 1;  // from an application
    xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
  }
  xcb_flush(connection);
}

}  // namespace vorbel
