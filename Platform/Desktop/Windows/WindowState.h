#pragma once
// Internal: the visibility bookkeeping shared by windows and panels. It reports a change of the
// "seen" state once, whatever the number of Qt events that led to it.
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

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

  // Watches the widget's window for expose changes, which QWidget does not pass on; again when
  // the widget has a new one (its earlier one was let go while it was closed).
  void watchWindow(QWidget& widget) {
    QWindow* window = widget.windowHandle();
    if (!window || window == watched_) return;
    if (!filter_) filter_ = std::make_unique<ExposeFilter>(*this, widget);
    window->installEventFilter(filter_.get());
    watched_ = window;
  }

 private:
  class ExposeFilter final : public QObject {
   public:
    ExposeFilter(SeenTracker& tracker, QWidget& widget) : tracker_(tracker), widget_(widget) {}
    bool eventFilter(QObject*, QEvent* event) override {
      // The window's exposed state is already the new one when the event is sent.
      if (event->type() == QEvent::Expose) tracker_.update(widget_);
      return false;
    }

   private:
    SeenTracker& tracker_;
    QWidget& widget_;
  };

  bool last_ = false;
  std::unique_ptr<ExposeFilter> filter_;
  QPointer<QWindow> watched_;
};

}  // namespace vorbel
