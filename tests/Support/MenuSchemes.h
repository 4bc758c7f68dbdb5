#pragma once
// The light or dark a menu is drawn in, submenus included: each submenu is a window of its own
// and takes its colours only where they are given to it.
#include <QAction>
#include <QMenu>
#include <QPalette>

#include <vector>

#include "Platform/ViewKit/Color.h"

namespace vorbel::testing {

inline ColorScheme menuScheme(const QMenu& menu) {
  const QPalette& palette = menu.palette();
  return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness() ? ColorScheme::dark
                                                                                                       : ColorScheme::light;
}

// The scheme of the menu and of every submenu, the menu's first.
inline std::vector<ColorScheme> menuSchemes(const QMenu& menu) {
  std::vector<ColorScheme> schemes{menuScheme(menu)};
  for (const QAction* action : menu.actions()) {
    if (const QMenu* submenu = action->menu()) {
      const std::vector<ColorScheme> inner = menuSchemes(*submenu);
      schemes.insert(schemes.end(), inner.begin(), inner.end());
    }
  }
  return schemes;
}

}  // namespace vorbel::testing
