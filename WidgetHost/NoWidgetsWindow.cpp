/*
 * Builds a small fixed window with a text and a menu button, and passes its closing on to the
 * owner's callback.
 */
#include "WidgetHost/NoWidgetsWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorbel {

NoWidgetsWindow::NoWidgetsWindow(const std::function<void(QMenu&)>& fillAddMenu, std::function<void()> closed)
    : closed_(std::move(closed)) {
  setObjectName(QStringLiteral("NoWidgets"));
  setWindowTitle(QStringLiteral("Vorbel Widgets"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("There are no widgets on the desktop."), this));
  auto* add = new QPushButton(QStringLiteral("Add Widget"), this);
  auto* menu = new QMenu(add);
  // Filled once, at construction: later changes to the choices would not show here.
  fillAddMenu(*menu);
  add->setMenu(menu);
  layout->addWidget(add, 0, Qt::AlignLeft);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void NoWidgetsWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Runs for a close, not for hide(), so the owner can hide the window without ending the host.
  if (closed_) closed_();
}

}  // namespace vorbel
