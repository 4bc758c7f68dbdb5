#pragma once
// One-shot wake-ups for the frame driver: the application's comes from the Qt event loop,
// tests fire a fake by hand.
#include "Platform/Base/Clock.h"

#include <functional>
#include <optional>

namespace vorbel {

class TimerSource {
 public:
  virtual ~TimerSource() = default;
  // Calls `fire` once, `delay` from now (on the main thread), replacing any wake-up armed before.
  virtual void start(Duration delay, std::function<void()> fire) = 0;
  // Disarms the pending wake-up, if any.
  virtual void stop() = 0;
  virtual bool isArmed() const = 0;
};

// A timer source fired by hand: tests read the delay asked for and fire it.
class FakeTimerSource final : public TimerSource {
 public:
  void start(Duration delay, std::function<void()> fire) override {
    delay_ = delay;
    fire_ = std::move(fire);
    ++starts_;
  }
  void stop() override {
    delay_.reset();
    fire_ = nullptr;
  }
  bool isArmed() const override { return fire_ != nullptr; }
  std::optional<Duration> delay() const { return delay_; }
  int startCount() const { return starts_; }
  // Runs the armed wake-up (disarming it first, as a one-shot timer does). False when none.
  bool fire() {
    if (!fire_) return false;
    auto f = std::move(fire_);
    fire_ = nullptr;
    delay_.reset();
    f();
    return true;
  }

 private:
  std::optional<Duration> delay_;
  std::function<void()> fire_;
  int starts_ = 0;
};

}  // namespace vorbel
