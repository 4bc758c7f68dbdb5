#pragma once
// X11 window properties Qt has no call for. Every call does nothing off X11.
#include <xcb/xcb.h>

#include <string>

class QWidget;

namespace vorbel {

// The application's X connection; none off X11.
xcb_connection_t* x11Connection();
xcb_atom_t x11Atom(xcb_connection_t* connection, const std::string& name);

// Puts the window on every virtual desktop (EWMH _NET_WM_DESKTOP 0xFFFFFFFF): set on the window
// before it is mapped, and asked of the window manager once it is.
void showOnAllDesktops(QWidget& window);

}  // namespace vorbel
