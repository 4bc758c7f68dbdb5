#pragma once
// The host's wake-ups on the Qt event loop: one coarse single-shot timer (Qt lets it fire up
// to 5 % late, so wake-ups of several widgets can coincide).
#include "WidgetHost/TimelineRunner.h"

#include <QTimer>

namespace vorbel {

class QtHostTimer final : public HostTimer {
 public:
  QtHostTimer();
  void start(std::chrono::milliseconds wait, std::function<void()> fire) override;
  void stop() override;

 private:
  QTimer timer_;
  std::function<void()> fire_;
};

}  // namespace vorbel
