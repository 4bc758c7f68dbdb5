#include "Platform/Desktop/Windows/DesktopWindow.h"

#include "Platform/Desktop/Windows/NativeWindowRelease.h"
#include "Platform/Desktop/Windows/QtGeometry.h"
#include "Platform/Desktop/Windows/WindowState.h"

#include <algorithm>
#include <optional>

#include <QCloseEvent>
#include <QMoveEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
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
  bool closesOnEscape = true;
  // A size of its own (when not following the content): what was asked for, before fitting.
  QSize ownSize;
  QSize ownMinimum;
  bool resizable = false;
  bool minimizable = true;
  std::optional<QRect> givenArea;
  QSize fittedDecorations{-1, -1};
  const QScreen* fittedScreen = nullptr;

  // Where the window keeps itself: its screen's available area, unless one was given.
  std::optional<QRect> availableArea() const {
    if (givenArea) return givenArea;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return screen->availableGeometry();
  }

  // The title bar's buttons: close always, minimise and maximise only where they can work.
  void offerButtons() {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint;
    if (minimizable) flags |= Qt::WindowMinimizeButtonHint;
    if (resizable && !followsContent) flags |= Qt::WindowMaximizeButtonHint;
    if (flags == windowFlags()) return;
    const bool shown = isVisible();
    setWindowFlags(flags);  // hides the window
    if (shown) show();
  }

  // What the window manager adds around the client area (nothing before it has framed it).
  QSize decorations() const { return frameGeometry().size() - size(); }

  // The window is made no larger than `available` less its decorations: a following content
  // is given no more room (one that scrolls scrolls the rest), a size of its own is cut down to
  // it, and so is a resizable window's minimum, below it; the user cannot size the window past it.
  void fitSize(const QRect& available) {
    fittedDecorations = decorations();
    fittedScreen = screen();
    const QSize room = (available.size() - fittedDecorations).expandedTo(QSize(1, 1));
    if (followsContent) {
      if (content && content->maximumSize() != room) content->setMaximumSize(room);
      return;
    }
    if (ownSize.isEmpty()) return;
    if (!resizable) {
      const QSize fitted = ownSize.boundedTo(room);
      if (minimumSize() != fitted || maximumSize() != fitted) setFixedSize(fitted);
      return;
    }
    setMinimumSize(minimumWithin(room));
    setMaximumSize(room);
  }

  // Fitted at once: a following window takes its content's size now, not on the next turn.
  void fitSizeNow(const QRect& available) {
    fitSize(available);
    layout_->activate();
  }

  // The minimum of a resizable window, where it fits in `room`; a minimum the room cannot hold
  // drops to half of the room that way, so the window can still be made smaller than the
  // screen instead of being held at the screen's size.
  QSize minimumWithin(const QSize& room) const {
    auto fitted = [](int minimum, int room) { return minimum <= room ? minimum : room / 2; };
    return {fitted(ownMinimum.width(), room.width()), fitted(ownMinimum.height(), room.height())};
  }

  // Fits the window to its area and moves it back within it (up and left first, its top-left
  // corner kept inside last) instead of running past an edge.
  void keepOnScreen() {
    const auto available = availableArea();
    if (!isVisible() || !available) return;
    fitSize(*available);
    moveWithin(*available);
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
    if (event->key() == Qt::Key_Escape && plain && closesOnEscape) {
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
    // A window grown by its content moves back on screen; one the user sizes stays put.
    if (followsContent) keepOnScreen();
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    // The window manager's frame arrives after the window shows: fit again once it is known.
    if (!isVisible()) return;
    if (decorations() != fittedDecorations) {
      keepOnScreen();
    } else if (screen() != fittedScreen) {
      // Moved to another screen: its room, larger or smaller, bounds the window now. Only the
      // size is fitted, as the user may be dragging it.
      if (const auto available = availableArea()) fitSize(*available);
    }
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
    letNativeWindowGoWhenClosed(*this, *event, std::chrono::milliseconds(0), [this] { destroy(); });  // once hidden
  }
};

DesktopWindow::DesktopWindow(const std::string& title) : widget_(std::make_unique<Widget>()) {
  setTitle(title);
  widget_->offerButtons();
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

void DesktopWindow::followContentSize() {
  widget_->followsContent = true;
  widget_->offerButtons();
  widget_->ownSize = {};
  widget_->setMinimumSize(0, 0);
  widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  widget_->layout_->setSizeConstraint(QLayout::SetFixedSize);
}

void DesktopWindow::setContentSize(Size size, bool resizable, Size minimum) {
  widget_->followsContent = false;
  widget_->layout_->setSizeConstraint(QLayout::SetDefaultConstraint);
  if (widget_->content) widget_->content->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  const QSize wanted(qRound(size.width), qRound(size.height));
  widget_->ownSize = wanted;
  widget_->resizable = resizable;
  if (resizable) {
    widget_->ownMinimum = QSize(qRound(minimum.width), qRound(minimum.height));
    widget_->setMinimumSize(widget_->ownMinimum);
    widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    widget_->resize(wanted);
  } else {
    widget_->ownMinimum = wanted;
    widget_->setFixedSize(wanted);
  }
  widget_->offerButtons();
  widget_->keepOnScreen();
}

void DesktopWindow::setMinimizable(bool minimizable) {
  widget_->minimizable = minimizable;
  widget_->offerButtons();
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
  if (const auto available = widget_->availableArea()) centerWithin(*available);
}

void DesktopWindow::centerOn(const Rect& area) { centerWithin(toYDown(area)); }

void DesktopWindow::centerWithin(const QRect& available) {
  // Fitted first, so the window is centred at the size it shows at.
  widget_->fitSizeNow(available);
  QRect geometry = widget_->frameGeometry();
  geometry.moveCenter(available.center());
  widget_->move(geometry.topLeft());
  // A window larger than its area keeps its title bar, and so its close button, reachable.
  widget_->moveWithin(available);
}

void DesktopWindow::fitInto(const Rect& area) {
  const QRect available = toYDown(area);
  widget_->fitSizeNow(available);
  widget_->moveWithin(available);
}

void DesktopWindow::setAvailableArea(std::optional<Rect> area) {
  widget_->givenArea = area ? std::optional(toYDown(*area)) : std::nullopt;
  widget_->keepOnScreen();
}

void DesktopWindow::setClosesOnEscape(bool closes) { widget_->closesOnEscape = closes; }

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
