#pragma once
// SwitchesNow: a lock-guarded copy of the switches that gate some notifications, kept up to date
// by the main thread as they change and read on whichever thread a waiting notification goes
// out, so one whose switch was turned off meanwhile is dropped.
#include <memory>
#include <mutex>
#include <utility>

#include "MonitorModel/NotificationPoster.h"

namespace vorbel {

template <typename Switches>
class SwitchesNow {
 public:
  explicit SwitchesNow(Switches switches = {}) : switches_(std::move(switches)) {}

  void set(Switches switches) {
    std::lock_guard lock(mutex_);
    switches_ = std::move(switches);
  }
  // Whether `test` holds for the switches as they stand now.
  template <typename Test>
  bool allow(const Test& test) const {
    std::lock_guard lock(mutex_);
    return test(switches_);
  }

 private:
  mutable std::mutex mutex_;
  Switches switches_;
};

// A notification's "still wanted" check: whether `test` holds for `switches` when it is asked.
template <typename Switches, typename Test>
NotificationPoster::StillWanted wantedWhile(std::shared_ptr<const SwitchesNow<Switches>> switches, Test test) {
  return [switches = std::move(switches), test = std::move(test)] { return switches->allow(test); };
}

}  // namespace vorbel
