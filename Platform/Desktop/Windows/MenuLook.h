#pragma once
// The one look of the app's menus, wherever they open (the tray item, the panels, the windows'
// views, the desktop widgets): the light or dark of the window they open from. Every submenu
// takes it too: a submenu is a window of its own, which would otherwise keep the platform's
// default look.
#include "Platform/ViewKit/Color.h"

class QMenu;

namespace vorbel {

// Styles `menu` and every submenu it holds now; call it once the menu is filled.
void styleMenu(QMenu& menu, ColorScheme scheme);

}  // namespace vorbel
