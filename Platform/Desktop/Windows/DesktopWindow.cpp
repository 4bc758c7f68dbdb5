#include "Platform/Desktop/Windows/DesktopWindow.h"

#include "Platform/Desktop/Windows/QtGeometry.h"
#include "Platform/Desktop/Windows/WindowState.h"

#include <algorithm>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace vorbel {

class DesktopWindow::Widget final : public QWidget {
 public:
  Widget() {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
  }

  QVBoxLayout* layout_;
  QWidget* content = nullptr;
  std::function<void()> onWillClose;
  std::function<void(bool)> onMinimizedChanged;
  SeenTracker seen;
  bool followsContent = false;
  bool contentScrolls = false;

  // A window that grows with its content is moved back within its screen's available area
  // (up and left first, its top-left corner kept inside last) instead of running past an edge.
  void keepOnScreen() {
    const QScreen* screen = this->screen();
    if (!followsContent || !isVisible() || !screen) return;
    const QRect available = screen->availableGeometry();
    fitContentHeight(available);
    moveWithin(available);
  }

  // A content that scrolls is given no more height than the area holds below the title bar.
  void fitContentHeight(const QRect& available) {
    if (!content || !contentScrolls) return;
    const int frameExtra = frameGeometry().height() - height();
    const int limit = std::max(1, available.height() - frameExtra);
    if (content->maximumHeight() != limit) content->setMaximumHeight(limit);
  }

  // Moves the frame into `available`, as far as it fits; its top-left corner is kept inside.
  void moveWithin(const QRect& available) {
    QRect frame = frameGeometry();
    if (frame.bottom() > available.bottom()) frame.moveBottom(available.bottom());
    if (frame.right() > available.right()) frame.moveRight(available.right());
    if (frame.top() < available.top()) frame.moveTop(available.top());
    if (frame.left() < available.left()) frame.moveLeft(available.left());
    if (frame.topLeft() != frameGeometry().topLeft()) move(frame.topLeft());
  }

 protected:
  // Escape that the content leaves unhandled closes the window, as its close button would.
  void keyPressEvent(QKeyEvent* event) override {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (event->key() == Qt::Key_Escape && plain) {
      close();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    event->ignore();  // the window is kept, only hidden
    if (onWillClose) onWillClose();
    hide();
  }
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const bool wasMinimized =
        static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
    if (wasMinimized != isMinimized() && onMinimizedChanged) onMinimizedChanged(isMinimized());
    seen.update(*this);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    keepOnScreen();
  }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    keepOnScreen();
    seen.watchWindow(*this);
    seen.update(*this);
  }
  void hideEvent(QHideEvent* event) override {
    QWidget::hideEvent(event);
    seen.update(*this);
  }
};

DesktopWindow::DesktopWindow(const std::string& title) : widget_(std::make_unique<Widget>()) {
  setTitle(title);
}

DesktopWindow::~DesktopWindow() = default;

void DesktopWindow::setTitle(const std::string& title) {
  widget_->setWindowTitle(QString::fromStdString(title));
}

std::string DesktopWindow::title() const { return widget_->windowTitle().toStdString(); }

void DesktopWindow::setContent(QWidget* content) {
  if (widget_->content) delete widget_->content;
  widget_->content = content;
  if (content) widget_->layout_->addWidget(content);
}

void DesktopWindow::followContentSize(bool contentScrolls) {
  widget_->followsContent = true;
  widget_->contentScrolls = contentScrolls;
  widget_->setMinimumSize(0, 0);
  widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  widget_->layout_->setSizeConstraint(QLayout::SetFixedSize);
}

void DesktopWindow::setContentSize(Size size, bool resizable, Size minimum) {
  widget_->followsContent = false;
  widget_->layout_->setSizeConstraint(QLayout::SetDefaultConstraint);
  const QSize wanted(qRound(size.width), qRound(size.height));
  if (resizable) {
    widget_->setMinimumSize(qRound(minimum.width), qRound(minimum.height));
    widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    widget_->resize(wanted);
  } else {
    widget_->setFixedSize(wanted);
  }
}

void DesktopWindow::show() {
  if (widget_->isMinimized()) widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
  widget_->show();
  widget_->raise();
  widget_->activateWindow();
}

void DesktopWindow::hide() { widget_->hide(); }
void DesktopWindow::minimize() { widget_->showMinimized(); }
bool DesktopWindow::isVisible() const { return widget_->isVisible(); }
bool DesktopWindow::isMinimized() const { return widget_->isMinimized(); }
bool DesktopWindow::isSeen() const { return SeenTracker::seen(*widget_); }

Rect DesktopWindow::frame() const { return toYUp(widget_->frameGeometry()); }

void DesktopWindow::setFrame(const Rect& frame) {
  const QRect target = toYDown(frame);
  // Qt places the client area; keep the decorations the window manager added around it.
  const QMargins decorations(widget_->geometry().left() - widget_->frameGeometry().left(),
                             widget_->geometry().top() - widget_->frameGeometry().top(),
                             widget_->frameGeometry().right() - widget_->geometry().right(),
                             widget_->frameGeometry().bottom() - widget_->geometry().bottom());
  widget_->setGeometry(target.marginsRemoved(decorations));
}

void DesktopWindow::centerOnScreen() {
  const QScreen* screen = widget_->screen() ? widget_->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect geometry = widget_->frameGeometry();
  geometry.moveCenter(screen->availableGeometry().center());
  widget_->move(geometry.topLeft());
  // A window larger than the screen keeps its title bar, and so its close button, reachable.
  widget_->moveWithin(screen->availableGeometry());
}

void DesktopWindow::setOnWillClose(std::function<void()> callback) {
  widget_->onWillClose = std::move(callback);
}
void DesktopWindow::setOnMinimizedChanged(std::function<void(bool)> callback) {
  widget_->onMinimizedChanged = std::move(callback);
}
void DesktopWindow::setOnSeenChanged(std::function<void(bool)> callback) {
  widget_->seen.onSeenChanged = std::move(callback);
}

QWidget* DesktopWindow::widget() const { return widget_.get(); }

}  // namespace vorbel
