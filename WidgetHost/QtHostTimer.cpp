#include "WidgetHost/QtHostTimer.h"

#include <limits>

namespace vorbel {

QtHostTimer::QtHostTimer() {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::CoarseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // The callback may start the timer again, replacing itself.
    auto fire = std::move(fire_);
    if (fire) fire();
  });
}

void QtHostTimer::start(std::chrono::milliseconds wait, std::function<void()> fire) {
  fire_ = std::move(fire);
  // Far dates are re-checked at the longest wait a QTimer takes.
  const auto longest = std::chrono::milliseconds(std::numeric_limits<int>::max());
  timer_.start(std::min(wait, longest));
}

void QtHostTimer::stop() {
  timer_.stop();
  fire_ = nullptr;
}

}  // namespace vorbel
