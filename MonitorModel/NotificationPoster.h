#pragma once
// The one way the application posts a user notification. Callable from any thread; returns at
// once, whatever the user, the desktop or the log still have to do.
#include <functional>

#include "MonitorModel/OutgoingNotification.h"

namespace vorbel {

class NotificationPoster {
 public:
  // Whether a notification is still wanted; asked on any thread.
  using StillWanted = std::function<bool()>;

  virtual ~NotificationPoster() = default;
  virtual void post(const OutgoingNotification& notification) = 0;
  // As `post`, for a notification whose switch may be turned off while it waits (for the
  // desktop's leave to show notifications, say): asked just before it goes out, `stillWanted`
  // drops it on false. A poster that never makes a post wait posts at once.
  virtual void postWhileWanted(const OutgoingNotification& notification, StillWanted /*stillWanted*/) {
    post(notification);
  }
};

}  // namespace vorbel
