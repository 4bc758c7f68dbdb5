#pragma once
// CompositorWatch: follows a compositing manager that starts or ends while the app runs. Qt's
// X11 platform asks the server (through XFixes) to report each change of owner of the display's
// _NET_WM_CM_S<n> selection; the watch sees those reports on their way to Qt and calls its
// action at the next turn of the event loop, once however many came. Where the display is not
// X11, or the server lacks XFixes, it watches nothing (a Wayland display always composites).
#include <functional>
#include <memory>

namespace vorbel {

class CompositorWatch {
 public:
  explicit CompositorWatch(std::function<void()> changed);
  ~CompositorWatch();
  CompositorWatch(const CompositorWatch&) = delete;
  CompositorWatch& operator=(const CompositorWatch&) = delete;

  // Whether it watches (an X11 display with XFixes).
  bool watches() const { return filter_ != nullptr; }

 private:
  class Filter;
  std::unique_ptr<Filter> filter_;
};

}  // namespace vorbel
