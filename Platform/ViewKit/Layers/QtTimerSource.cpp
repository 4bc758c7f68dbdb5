/*
 * Holds one callback and hands it to a single-shot QTimer, so arming again replaces both.
 */
#include "Platform/ViewKit/Layers/QtTimerSource.h"

#include <QTimer>

#include <chrono>

namespace vorbel {

QtTimerSource::QtTimerSource() : timer_(std::make_unique<QTimer>()) {
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    // Emptied before the call, so a callback that arms the source again keeps its new wake-up.
    auto fire = std::move(fire_);
    fire_ = nullptr;
    if (fire) fire();
  });
}

QtTimerSource::~QtTimerSource() = default;

void QtTimerSource::start(Duration delay, std::function<void()> fire) {
  fire_ = std::move(fire);
  // Rounded up so as not to wake early: 1.2 ms waits 2 ms, a negative delay none.
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(delay, Duration::zero()));
  timer_->start(ms);
}

void QtTimerSource::stop() {
  timer_->stop();
  fire_ = nullptr;
}

bool QtTimerSource::isArmed() const { return timer_->isActive(); }

}  // namespace vorbel
