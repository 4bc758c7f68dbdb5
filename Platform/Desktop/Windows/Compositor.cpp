#include "Platform/Desktop/Windows/Compositor.h"

#include <QGuiApplication>
#include <QWidget>

#include "Platform/Desktop/Windows/X11Selections.h"

namespace vorbel {

std::string compositorSelection(int screen) { return "_NET_WM_CM_S" + std::to_string(screen); }

bool displayComposites() {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
  return selectionOwner(connection, x11Atom(connection, compositorSelection(displayScreen()))) != XCB_WINDOW_NONE;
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
