/*
 * Runs borderless panels as top-level Qt widgets whose native window is watched by an event
 * filter. Showing installs the filter, which sees input before the content does: a dropdown offers
 * its keys to a callback, while a floating panel holds back a primary press until it becomes a
 * drag or is replayed as a click. Hiding drops a held press and starts the wait after which the
 * native window may go. Whatever destroys that window must also clear the filter flag, so that the
 * next showing installs the filter again.
 */
#include "Platform/Desktop/Windows/Panel.h"

#include "Platform/Desktop/Windows/NativeWindowRelease.h"
#include "Platform/Desktop/Windows/QtGeometry.h"
#include "Platform/Desktop/Windows/WindowState.h"
#include "Platform/Desktop/Windows/X11Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace vorbel {
namespace {

// Qt closes a popup at a press outside it, which is how a dropdown gets dismissed. A floating
// panel is a tool window that refuses focus.
Qt::WindowFlags flagsFor(PanelKind kind) {
  const Qt::WindowFlags common = Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
  if (kind == PanelKind::dropdown) return Qt::Popup | common;
  return Qt::Tool | common | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
         Qt::X11BypassWindowManagerHint;
}

}  // namespace

// Along each axis the start is clamped so that the shown part stays inside. With a length of 300
// and an area from 0 to 1920, the start keeps between -252 and 1872, so a start of -400 becomes
// -252 and 48 points remain in view.
Rect keptGrabbable(const Rect& frame, const Rect& area) {
  const auto kept = [](double start, double length, double areaStart, double areaEnd) {
    const double shown = std::min(length, kPanelGrabMargin);
    const double lowest = areaStart - length + shown;
    // In an area too small for both limits the upper one could fall below the lower, which
    // std::clamp does not allow; the lower one wins then.
    return std::clamp(start, lowest, std::max(lowest, areaEnd - shown));
  };
  return {{kept(frame.minX(), frame.width(), area.minX(), area.maxX()),
           kept(frame.minY(), frame.height(), area.minY(), area.maxY())},
          frame.size};
}

// The distance is zero inside a frame and grows from its nearest edge outside: for a frame 0 to
// 1920 wide, a pointer at x 1950 level with it gives 30 squared, 900. On a tie the first frame in
// the list wins.
std::optional<std::size_t> screenNearest(Point pointer, const std::vector<Rect>& screenFrames) {
  const auto distanceSquared = [pointer](const Rect& frame) {
    const double dx = std::max({frame.minX() - pointer.x, 0.0, pointer.x - frame.maxX()});
    const double dy = std::max({frame.minY() - pointer.y, 0.0, pointer.y - frame.maxY()});
    return dx * dx + dy * dy;
  };
  const auto nearest = std::ranges::min_element(screenFrames, {}, distanceSquared);
  if (nearest == screenFrames.end()) return std::nullopt;
  return std::size_t(nearest - screenFrames.begin());
}

std::string_view panelWindowKind(PanelKind kind) {
  return kind == PanelKind::dropdown ? "DropdownPanel" : "FloatingPanel";
}

// Holds the state and callbacks that Panel forwards to, and turns Qt's events into those
// callbacks.
class Panel::Widget final : public QWidget {
 public:
  explicit Widget(PanelKind kind) : QWidget(nullptr, flagsFor(kind)), kind_(kind) {
    const std::string_view name = panelWindowKind(kind);
    setObjectName(QString::fromLatin1(name.data(), qsizetype(name.size())));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, kind == PanelKind::floating);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
  }

  PanelKind kind_;
  QVBoxLayout* layout_;
  QWidget* content = nullptr;
  std::function<bool(const PanelKeyPress&)> onKey;
  std::function<void()> onDismissed;
  std::function<QMenu*()> makeContextMenu;
  std::function<void(bool)> onMoved;
  SeenTracker seen;
  bool dragStarted = false;
  // Set while the program itself hides the panel, so that a close event arriving meanwhile is not
  // reported as a dismissal.
  bool hidingOnRequest = false;
  std::chrono::milliseconds nativeWindowWait = kPanelWindowWait;

  void setTranslucent(bool translucent) {
    if (testAttribute(Qt::WA_TranslucentBackground) == translucent) return;
    // Before a native window exists there is nothing to remake, and changing the attributes is
    // enough.
    if (testAttribute(Qt::WA_WState_Created)) {
      if (isVisible()) {
        hidingOnRequest = true;
        hide();
        hidingOnRequest = false;
      }
      destroy();
      // The filter was installed on the window just destroyed; left set, the flag would keep
      // showEvent from installing it on the new one.
      filtering_ = false;
    }
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    setAttribute(Qt::WA_NoSystemBackground);
  }

  // A popup takes no keyboard focus by itself: its keys would go nowhere until a first Tab
  // found the content. The content takes them from the opening on, as after that Tab.
  void focusContent() {
    // Focus the content already has is left where it is, so reopening does not move it.
    if (!focusWidget()) focusNextPrevChild(true);
  }

  // Installed on the panel's window, so presses are seen before any child widget gets them.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The press and release that release() sends pass through this filter again; unless let
    // through, the press would be held back a second time.
    if (replaying_) return false;
    switch (event->type()) {
      case QEvent::KeyPress: return kind_ == PanelKind::dropdown && !menuOpenAbove() && handleKey(*static_cast<QKeyEvent*>(event));
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        return kind_ == PanelKind::floating && press(watched, *static_cast<QMouseEvent*>(event));
      case QEvent::MouseMove:
        return kind_ == PanelKind::floating && drag(*static_cast<QMouseEvent*>(event));
      case QEvent::MouseButtonRelease:
        return kind_ == PanelKind::floating && release(watched, *static_cast<QMouseEvent*>(event));
      default: return false;
    }
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    QWidget::closeEvent(event);
    if (!hidingOnRequest && onDismissed) onDismissed();
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    // Moves made by follow() report true here, and moves through setFrame() report false unless a
    // drag is under way.
    if (onMoved) onMoved(dragStarted);
  }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    // The panels draw their shadow themselves, in a window of its own.
    refuseCompositorShadow(*this);
    // A panel shown again with the same native window still has its filter.
    if (windowHandle() && !filtering_) {
      windowHandle()->installEventFilter(this);
      filtering_ = true;
    }
    seen.watchWindow(*this);
    seen.update(*this);
  }
  void hideEvent(QHideEvent* event) override {
    QWidget::hideEvent(event);
    // A press held while the panel hides must not be replayed by a release that comes after it is
    // shown again.
    heldPress_.reset();
    dragStarted = false;
    seen.update(*this);
    // The filter goes with the native window; the next showing installs it on the new one.
    letNativeWindowGoWhenClosed(*this, *event, nativeWindowWait, [this] {
      destroy();
      filtering_ = false;
    });
  }

 private:
  // A menu the content opened over the dropdown (it still holds the keyboard) takes the keys,
  // Escape included: that closes the menu, not the dropdown.
  bool menuOpenAbove() const {
    const QWidget* popup = QApplication::activePopupWidget();
    return popup && popup != this;
  }

  bool handleKey(const QKeyEvent& event) {
    // False lets the key go on to the content, both without a callback and when the callback
    // declines it.
    if (!onKey) return false;
    const Qt::KeyboardModifiers m = event.modifiers();
    return onKey(PanelKeyPress{event.key(), bool(m & Qt::ControlModifier), bool(m & Qt::ShiftModifier),
                  bool(m & Qt::AltModifier), bool(m & Qt::MetaModifier)});
  }

  // Returning true keeps the press from the content. Buttons other than the primary and secondary
  // ones pass straight through.
  bool press(QObject* window, const QMouseEvent& event) {
    const bool menuRequest = event.button() == Qt::RightButton ||
                             (event.button() == Qt::LeftButton && (event.modifiers() & Qt::ControlModifier));
    if (menuRequest) {
      showContextMenu(event.globalPosition().toPoint());
      return true;
    }
    if (event.button() != Qt::LeftButton) return false;
    dragStarted = false;
    // Qt updates the points of a kept event in place, so the press is kept by its values.
    heldPress_ = HeldPress{event.type(), event.position(), event.globalPosition(), event.modifiers()};
    heldWindow_ = window;
    return true;
  }

  // While a press is held its small moves are swallowed too, since the content has not seen the
  // press yet. Without a press or a drag, moves reach the content as hovering.
  bool drag(const QMouseEvent& event) {
    if (dragStarted) {
      follow(event.globalPosition());
      return true;
    }
    if (!heldPress_) return false;
    const QPointF moved = event.globalPosition() - heldPress_->global;
    // Compares squares to spare the root: a move of (2, 2) gives 8 against 9 and stays a click,
    // while (3, 0) gives 9 and starts the drag.
    if (moved.x() * moved.x() + moved.y() * moved.y() >= kPanelDragThreshold * kPanelDragThreshold) {
      // Measured from the press, not from the current pointer, so the grabbed spot stays under the
      // pointer. Pressed at (500, 300) on a panel at (450, 280), the offset is (50, 20); a pointer
      // at (510, 300) puts the panel at (460, 280).
      dragOffset_ = heldPress_->global - QPointF(pos());
      heldPress_.reset();
      dragStarted = true;
      follow(event.globalPosition());
    }
    return true;
  }

  // Follows the pointer, short of leaving less than a grab's worth on the pointer's screen, or
  // on the nearest one while the pointer is where no monitor shows.
  void follow(QPointF pointer) {
    QRect target((pointer - dragOffset_).toPoint(), size());
    if (const QScreen* screen = screenNearestTo(pointer)) {
      target = toQt(keptGrabbable(fromQt(QRectF(target)), fromQt(QRectF(screen->availableGeometry())))).toAlignedRect();
    }
    move(target.topLeft());
  }

  // Frames are collected in the order of the screens, so the index found picks the matching
  // screen. Full geometry is used, as the pointer may be over a taskbar, which the available area
  // leaves out.
  static const QScreen* screenNearestTo(QPointF pointer) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<Rect> frames;
    for (const QScreen* screen : screens) frames.push_back(fromQt(QRectF(screen->geometry())));
    const std::optional<std::size_t> nearest = screenNearest(Point{pointer.x(), pointer.y()}, frames);
    return nearest ? screens[qsizetype(*nearest)] : nullptr;
  }

  bool release(QObject* window, QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) return false;
    // The drop lands where the button came up, kept grabbable like every step before it.
    if (dragStarted) follow(event.globalPosition());
    // Cleared only after the last follow(), so that the move it makes still counts as part of the
    // drag.
    dragStarted = false;
    if (!heldPress_) return false;
    // A press that never became a drag reaches the content now, together with its release.
    QMouseEvent press(heldPress_->type, heldPress_->local, heldPress_->global, Qt::LeftButton, Qt::LeftButton,
                      heldPress_->modifiers);
    heldPress_.reset();
    replaying_ = true;
    // The press goes to the window that first received it, and before the release, so the content
    // sees a complete click.
    QCoreApplication::sendEvent(heldWindow_ ? heldWindow_ : window, &press);
    QCoreApplication::sendEvent(window, &event);
    replaying_ = false;
    // The release has been delivered above; letting it through as well would deliver it twice.
    return true;
  }

  void showContextMenu(QPoint at) {
    QMenu* menu = makeContextMenu ? makeContextMenu() : nullptr;
    // popup() returns at once, so the menu must outlive this call; its maker sees to that.
    if (menu) menu->popup(at);
  }

  struct HeldPress {
    QEvent::Type type;
    QPointF local;
    QPointF global;
    Qt::KeyboardModifiers modifiers;
  };
  std::optional<HeldPress> heldPress_;
  // The window the held press was meant for, not owned.
  QObject* heldWindow_ = nullptr;
  QPointF dragOffset_;
  bool replaying_ = false;
  bool filtering_ = false;
};

Panel::Panel(PanelKind kind) : widget_(std::make_unique<Widget>(kind)) {}
Panel::~Panel() = default;

PanelKind Panel::kind() const { return widget_->kind_; }

void Panel::setContent(QWidget* content) {
  if (widget_->content) delete widget_->content;
  widget_->content = content;
  // The layout makes the content a child of the panel's widget, which deletes it when the panel
  // goes.
  if (content) widget_->layout_->addWidget(content);
}

void Panel::setTranslucent(bool translucent) { widget_->setTranslucent(translucent); }
bool Panel::isTranslucent() const { return widget_->testAttribute(Qt::WA_TranslucentBackground); }

void Panel::setFrame(const Rect& frame) { widget_->setGeometry(toYDown(frame)); }
Rect Panel::frame() const { return toYUp(widget_->geometry()); }

void Panel::show() {
  widget_->show();
  widget_->raise();
  // A floating panel is only raised, leaving the keyboard where it is. A dropdown is activated and
  // focused once it is visible.
  if (widget_->kind_ == PanelKind::dropdown) {
    widget_->activateWindow();
    widget_->focusContent();
  }
}

void Panel::hide() {
  widget_->hidingOnRequest = true;
  widget_->hide();
  widget_->hidingOnRequest = false;
}

bool Panel::isVisible() const { return widget_->isVisible(); }
void Panel::setNativeWindowWait(std::chrono::milliseconds wait) { widget_->nativeWindowWait = wait; }
bool Panel::isSeen() const { return SeenTracker::seen(*widget_); }

void Panel::setOnKey(std::function<bool(const PanelKeyPress&)> callback) { widget_->onKey = std::move(callback); }
void Panel::setOnDismissed(std::function<void()> callback) { widget_->onDismissed = std::move(callback); }
void Panel::setMakeContextMenu(std::function<QMenu*()> callback) {
  widget_->makeContextMenu = std::move(callback);
}
void Panel::setOnMoved(std::function<void(bool)> callback) { widget_->onMoved = std::move(callback); }
bool Panel::dragStarted() const { return widget_->dragStarted; }
void Panel::setOnSeenChanged(std::function<void(bool)> callback) {
  widget_->seen.onSeenChanged = std::move(callback);
}

QWidget* Panel::widget() const { return widget_.get(); }

}  // namespace vorbel
