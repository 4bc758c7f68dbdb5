/*
 * Numbers the waits instead of stopping timers: a later show or last close makes an earlier
 * callback do nothing.
 */
#include "Platform/Desktop/Hosting/AfterLastClose.h"

#include <utility>

namespace vorbel {

AfterLastClose::AfterLastClose(std::chrono::milliseconds wait, Schedule schedule, std::function<void()> action)
    : wait_(wait), schedule_(std::move(schedule)), action_(std::move(action)) {}

void AfterLastClose::shown(const void* window) {
  open_.insert(window);
  ++latestWait_;  // a wait already running ends without the action
}

void AfterLastClose::closed(const void* window) {
  if (open_.erase(window) == 0 || anyOpen()) return;
  // Show, close, show, close counts to 4: the callback holding 2 does nothing, the one holding 4
  // acts.
  const std::uint64_t thisWait = ++latestWait_;
  schedule_(wait_, [this, thisWait] {
    if (thisWait == latestWait_ && !anyOpen()) action_();
  });
}

}  // namespace vorbel
