#pragma once
// Wake-ups from the Qt event loop of the thread that made the source: a precise single-shot
// QTimer, so no wake-up happens while nothing is armed.
#include "Platform/ViewKit/Layers/TimerSource.h"

#include <memory>

class QTimer;

namespace vorbel {

class QtTimerSource final : public TimerSource {
 public:
  QtTimerSource();
  ~QtTimerSource() override;
  void start(Duration delay, std::function<void()> fire) override;
  void stop() override;
  bool isArmed() const override;

 private:
  std::unique_ptr<QTimer> timer_;
  std::function<void()> fire_;
};

}  // namespace vorbel
