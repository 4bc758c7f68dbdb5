#include "Platform/ViewKit/Layers/FrameDriver.h"

namespace vorbel {

FrameDriver::FrameDriver(LayerEngine& engine, TimerSource& timer) : engine_(engine), timer_(timer) {
  engine_.setChangeHandler([this] { reschedule(); });
  reschedule();
}

FrameDriver::~FrameDriver() {
  engine_.setChangeHandler(nullptr);
  timer_.stop();
}

void FrameDriver::reschedule() {
  if (inFrame_) return;  // the frame looks again when it ends
  // A wake-up already due comes at once, and no frame is ever due before now: the many changes
  // of one sample (each added animation) need not each look ahead at every running animation.
  if (armedFor_ && timer_.isArmed() && *armedFor_ <= engine_.mediaTime()) return;
  auto next = engine_.nextFrameTime(lastFrame_, unhurried_);
  if (!next) {
    if (armedFor_) timer_.stop();
    armedFor_.reset();
    return;
  }
  if (armedFor_ && *armedFor_ <= *next && timer_.isArmed()) return;  // an earlier wake-up is armed
  armedFor_ = *next;
  // Rounded up, so the wake-up never comes a hair before what it waits for.
  double delay = std::max(0.0, *next - engine_.mediaTime());
  timer_.start(std::chrono::ceil<Duration>(std::chrono::duration<double>(delay)), [this] { frame(); });
}

void FrameDriver::drawnOutsideFrame() {
  if (inFrame_) return;
  unhurried_ = false;
  inFrame_ = true;
  engine_.tick();  // what was drawn needs no frame of its own
  lastFrame_ = engine_.mediaTime();
  inFrame_ = false;
  if (armedFor_) timer_.stop();
  armedFor_.reset();
  reschedule();
}

void FrameDriver::frame() {
  armedFor_.reset();
  unhurried_ = false;
  inFrame_ = true;
  engine_.tick();
  // What the ended animations' completions changed (a rolled-out digit taken away) is drawn by
  // this frame: it asks for no frame of its own, a wake-up that would find nothing new.
  engine_.clearNeedsDisplay();
  lastFrame_ = engine_.mediaTime();
  ++frames_;
  if (draw_) draw_();
  inFrame_ = false;
  reschedule();
}

}  // namespace vorbel
