/*
 * Turns the menu data into Qt actions and routes each triggered one either to the application's
 * handler or to the widget or window in use. The constructor builds the actions and collects those
 * with real shortcuts; attach then adds that collection to a window. After
 * attachToApplicationWindows, an event filter on the application calls attach for each titled
 * window as it is shown.
 */
#include "Vorbel/Menu/MainMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace vorbel {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// The slot a focused text widget answers for an Edit command.
const char* editSlot(MenuCommand command) {
  // Doubles as the test for an Edit command: null means the command is not one, which both the
  // constructor and sendToFocus rely on.
  switch (command) {
    case MenuCommand::undo: return "undo";
    case MenuCommand::redo: return "redo";
    case MenuCommand::cut: return "cut";
    case MenuCommand::copy: return "copy";
    case MenuCommand::paste: return "paste";
    case MenuCommand::selectAll: return "selectAll";
    default: return nullptr;
  }
}

}  // namespace

// Sees every widget shown in the application and attaches the menu to the titled windows.
class MainMenuBar::WindowWatcher final : public QObject {
 public:
  // Keeps only a reference, which stays valid because the bar owns its watcher and cannot be
  // copied.
  explicit WindowWatcher(const MainMenuBar& bar) : bar_(bar) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      const Qt::WindowType type = widget->windowType();
      // Popups, tool windows and child widgets have other types or are no windows, so they get no
      // shortcuts. A window shown again passes here again, and Qt still lists the action once.
      if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog)) bar_.attach(widget);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  const MainMenuBar& bar_;
};

MainMenuBar::MainMenuBar(const std::vector<MainMenuSection>& menu,
                         std::function<void(MenuCommand)> applicationCommand)
    : bar_(std::make_unique<QMenuBar>()) {
  for (const MainMenuSection& section : menu) {
    QMenu* submenu = bar_->addMenu(qt(section.title));
    for (const MainMenuItem& item : section.items) {
      if (item.isSeparator()) {
        submenu->addSeparator();
        continue;
      }
      QAction* action = submenu->addAction(qt(item.title));
      // An item with a title must have a command; only separators may leave it empty.
      const MenuCommand command = *item.command;
      action->setData(int(command));
      const bool editKey = editSlot(command) != nullptr;
      if (!item.key.empty()) {
        // Edit keys are only shown: the focused widget handles them.
        if (editKey) {
          action->setText(qt(item.title) + '\t' + QKeySequence(qt(item.key)).toString(QKeySequence::NativeText));
        } else {
          action->setShortcut(QKeySequence(qt(item.key)));
          action->setShortcutContext(Qt::WindowShortcut);
          shortcutActions_.push_back(action);
        }
      }
      // The lambda holds its own copy of the handler, and the connection ends when the menu bar is
      // destroyed.
      QObject::connect(action, &QAction::triggered, bar_.get(), [command, applicationCommand] {
        if (isApplicationCommand(command)) {
          if (applicationCommand) applicationCommand(command);
        } else {
          sendToFocus(command);
        }
      });
    }
  }
}

MainMenuBar::~MainMenuBar() {
  if (watcher_ && qApp) qApp->removeEventFilter(watcher_.get());
}

void MainMenuBar::attach(QWidget* window) const {
  for (QAction* action : shortcutActions_) window->addAction(action);
}

void MainMenuBar::attachToApplicationWindows() {
  // A second call changes nothing, and a call before the QApplication exists has no effect.
  // Windows already visible are picked up only at their next show.
  if (watcher_ || !qApp) return;
  watcher_ = std::make_unique<WindowWatcher>(*this);
  qApp->installEventFilter(watcher_.get());
}

QAction* MainMenuBar::action(MenuCommand command) const {
  for (QAction* menuAction : bar_->actions()) {
    if (!menuAction->menu()) continue;
    for (QAction* action : menuAction->menu()->actions()) {
      // Separators must be skipped explicitly: they carry no data, which reads as 0, and 0 is also
      // the value of openSettings.
      if (!action->isSeparator() && action->data().toInt() == int(command)) return action;
    }
  }
  return nullptr;
}

void MainMenuBar::sendToFocus(MenuCommand command) {
  if (const char* slot = editSlot(command)) {
    QWidget* focus = QApplication::focusWidget();
    const QByteArray signature = QByteArray(slot) + "()";
    // The slot is looked up by its signature, such as "undo()", so a focused widget without it is
    // left alone instead of causing a Qt warning.
    if (focus && focus->metaObject()->indexOfMethod(signature.constData()) >= 0) QMetaObject::invokeMethod(focus, slot);
    return;
  }
  QWidget* window = QApplication::activeWindow();
  if (!window) return;
  if (command == MenuCommand::close) window->close();
  if (command == MenuCommand::minimize) window->showMinimized();
}

}  // namespace vorbel
