#pragma once
// Sleep and wake from logind's PrepareForSleep on the system bus. While awake the watch holds a
// "delay" sleep inhibitor, so logind waits for the will-sleep callback (up to its own limit)
// before suspending; the lock is let go once the callback has returned and taken again on wake.
// Screens waking come from the screen saver's ActiveChanged on the session bus. The watch
// connects and takes the lock when it is first given a callback, not when it is built.
#include "Platform/Desktop/DBus/BusConnection.h"
#include "Platform/Desktop/Power/SleepWake.h"

#include <memory>

namespace vorbel {

class LogindSleepWatch final : public SleepWakeSource {
 public:
  explicit LogindSleepWatch(BusAddress system = BusAddress::system(), BusAddress session = BusAddress::session());
  ~LogindSleepWatch() override;

  void setOnWillSleep(std::function<void()> callback) override;
  void setOnDidWake(std::function<void()> callback) override;
  void setOnScreensDidWake(std::function<void()> callback) override;

  // Whether the delay lock is held now (asked for at the first callback and after each wake).
  bool holdsSleepDelay() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vorbel
