/*
 * Adds entries and submenus through one path: the title is elided and escaped, the entry is made,
 * and a shortened title is put in its tooltip.
 */
#include "Platform/Desktop/Windows/MenuTitles.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>

namespace vorbel {
namespace {

// The title as the menu draws it, and whether it had to be shortened.
std::pair<QString, bool> shownTitle(const QMenu& menu, const QString& title) {
  const QString shown = menu.fontMetrics().elidedText(title, Qt::ElideMiddle, widestMenuTitle);
  QString escaped = shown;
  // Escaped after eliding, so the width is measured without the doubled signs and the cut cannot
  // split a pair: "A & B" becomes "A && B".
  escaped.replace('&', QStringLiteral("&&"));
  // Compares the unescaped text, or a title with "&" would count as shortened.
  return {escaped, shown != title};
}

void explainShortened(QMenu& menu, QAction& entry, const QString& title, bool shortened) {
  if (!shortened) return;
  entry.setToolTip(title);
  // QMenu shows no action tooltips unless told to.
  menu.setToolTipsVisible(true);
}

}  // namespace

QAction* addTitledAction(QMenu& menu, const std::string& title) {
  const QString full = QString::fromStdString(title);
  const auto [shown, shortened] = shownTitle(menu, full);
  QAction* action = menu.addAction(shown);
  explainShortened(menu, *action, full, shortened);
  return action;
}

QMenu* addTitledMenu(QMenu& menu, const std::string& title) {
  const QString full = QString::fromStdString(title);
  const auto [shown, shortened] = shownTitle(menu, full);
  QMenu* sub = menu.addMenu(shown);
  explainShortened(menu, *sub->menuAction(), full, shortened);
  return sub;
}

}  // namespace vorbel
