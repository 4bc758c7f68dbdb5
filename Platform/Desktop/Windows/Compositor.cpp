/*
 * Queries the X server for compositing and blur, and sets the blur hint on a window.
 * displayComposites() goes through displayCompositing(), so it pays for the blur lookup too.
 * Without an X11 connection the platform name decides, and no blur is reported or requested.
 */
#include "Platform/Desktop/Windows/Compositor.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Platform/Desktop/Windows/X11Selections.h"

namespace vorbel {

namespace {

xcb_window_t rootWindow(xcb_connection_t* connection) {
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // Stops at the last screen if the number is too high: of two screens, 1 steps once (rem 2 to 1),
  // and 5 ends there too.
  for (int skip = displayScreen(); skip > 0 && screens.rem > 1; --skip) xcb_screen_next(&screens);
  return screens.data ? screens.data->root : xcb_window_t{XCB_WINDOW_NONE};
}

// Whether the root window carries a property of that name, whatever its value.
bool rootHasProperty(xcb_connection_t* connection, const char* name) {
  const xcb_atom_t wanted = x11Atom(connection, name);
  const xcb_window_t root = rootWindow(connection);
  if (wanted == XCB_ATOM_NONE || root == XCB_WINDOW_NONE) return false;
  // xcb allocates the reply with malloc and leaves freeing it to the caller; a failed request
  // gives null.
  const std::unique_ptr<xcb_list_properties_reply_t, decltype(&std::free)> reply(
      xcb_list_properties_reply(connection, xcb_list_properties(connection, root), nullptr), &std::free);
  if (!reply) return false;
  const xcb_atom_t* atoms = xcb_list_properties_atoms(reply.get());
  const int count = xcb_list_properties_atoms_length(reply.get());
  return std::find(atoms, atoms + count, wanted) != atoms + count;
}

}  // namespace

std::string compositorSelection(int screen) { return "_NET_WM_CM_S" + std::to_string(screen); }

bool displayComposites() { return displayCompositing().composites; }

Compositing displayCompositing() {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return {QGuiApplication::platformName().startsWith(QLatin1String("wayland")), false};
  const bool composites =
      selectionOwner(connection, x11Atom(connection, compositorSelection(displayScreen()))) != XCB_WINDOW_NONE;
  // A property left on the root window counts for nothing once the selection has no owner.
  return {composites, composites && rootHasProperty(connection, kBlurBehindProperty)};
}

void askForBlurBehind(QWidget& window) {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return;
  const xcb_atom_t blur = x11Atom(connection, kBlurBehindProperty);
  if (blur == XCB_ATOM_NONE) return;
  // An empty region asks for the whole window.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), blur,
                      XCB_ATOM_CARDINAL, 32, 0, nullptr);
  // xcb buffers requests, so without this the hint could sit unsent until a later flush or reply.
  xcb_flush(connection);
}

}  // namespace vorbel
