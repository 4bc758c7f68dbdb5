#pragma once
// Internal: the visibility bookkeeping shared by windows and panels. It reports a change of the
// "seen" state once, whatever the number of Qt events that led to it.
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace vorbel {

class SeenTracker {
 public:
  std::function<void(bool)> onSeenChanged;

  static bool seen(const QWidget& widget) {
    const QWindow* window = widget.windowHandle();
    return widget.isVisible() && !widget.isMinimized() && window && window->isExposed();
  }

  // Call after any show, hide, state or expose change.
  void update(const QWidget& widget) {
    const bool now = seen(widget);
    if (now == last_) return;
    last_ = now;
    if (onSeenChanged) onSeenChanged(now);
  }

  // Watches the widget's window for expose changes, which QWidget does not pass on.
  void watchWindow(QWidget& widget) {
    if (watched_ || !widget.windowHandle()) return;
    watched_ = true;
    QObject::connect(widget.windowHandle(), &QWindow::visibilityChanged, &widget,
                     [this, &widget] { update(widget); });
  }

 private:
  bool last_ = false;
  bool watched_ = false;
};

}  // namespace vorbel
