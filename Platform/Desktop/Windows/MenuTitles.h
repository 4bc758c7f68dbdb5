#pragma once
// Menu entries titled with outside text, such as the user's own layout names. A title of any
// length keeps its menu a sensible width: a long one is shortened in the middle and the whole
// title shows as the entry's tooltip. Titles are plain text: "&" marks no shortcut.
#include <string>

#include <QString>

class QAction;
class QMenu;

namespace vorbel {

// The widest a title is drawn in a menu, in points.
inline constexpr int widestMenuTitle = 360;

QAction* addTitledAction(QMenu& menu, const std::string& title);
QMenu* addTitledMenu(QMenu& menu, const std::string& title);

}  // namespace vorbel
