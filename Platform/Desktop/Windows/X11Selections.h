#pragma once
// The few X11 questions the desktop layer asks on Qt's own connection to the display: whether
// a manager selection (a compositor's, a system tray's) has an owner. Each question is one round
// trip to the X server, so callers ask when something changed, not every second.
#include <xcb/xcb.h>

#include <string>

namespace vorbel {

// Qt's connection to the X server; none on another platform (Wayland, offscreen).
xcb_connection_t* x11Connection();
xcb_atom_t x11Atom(xcb_connection_t* connection, const std::string& name);
// The window owning `selection`; XCB_WINDOW_NONE when nobody does.
xcb_window_t selectionOwner(xcb_connection_t* connection, xcb_atom_t selection);

// The X screen a DISPLAY value names (":0.1" is 1; none given is 0).
int screenOfDisplay(const std::string& display);
// The X screen of this process's display.
int displayScreen();

}  // namespace vorbel
