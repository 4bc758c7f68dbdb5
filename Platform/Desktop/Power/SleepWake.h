#pragma once
// Notices that the computer is about to sleep, has woken, and that the screens came back on.
// Callbacks run on the main thread.
#include <functional>

namespace vorbel {

class SleepWakeSource {
 public:
  virtual ~SleepWakeSource() = default;
  // Before sleep; the computer waits (a short while) until the callback has returned.
  virtual void setOnWillSleep(std::function<void()> callback) = 0;
  virtual void setOnDidWake(std::function<void()> callback) = 0;
  // The screen saver or lock screen went away: the displays show the desktop again.
  virtual void setOnScreensDidWake(std::function<void()> callback) = 0;
};

// Lets a test announce sleep and wake.
class FakeSleepWake final : public SleepWakeSource {
 public:
  std::function<void()> willSleep, didWake, screensDidWake;

  void setOnWillSleep(std::function<void()> callback) override { willSleep = std::move(callback); }
  void setOnDidWake(std::function<void()> callback) override { didWake = std::move(callback); }
  void setOnScreensDidWake(std::function<void()> callback) override { screensDidWake = std::move(callback); }
};

}  // namespace vorbel
