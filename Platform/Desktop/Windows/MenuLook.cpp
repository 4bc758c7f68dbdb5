/*
 * Applies the palette of one colour scheme to a menu and, by recursion, to the submenus its
 * actions hold.
 */
#include "Platform/Desktop/Windows/MenuLook.h"

#include <QAction>
#include <QMenu>

#include "Platform/Desktop/Appearance/SchemePalette.h"

namespace vorbel {

void styleMenu(QMenu& menu, ColorScheme scheme) {
  menu.setPalette(schemePalette(scheme));
  for (const QAction* action : menu.actions()) {
    if (QMenu* submenu = action->menu()) styleMenu(*submenu, scheme);
  }
}

}  // namespace vorbel
