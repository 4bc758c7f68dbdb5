#pragma once
// The one way the application posts a user notification. Callable from any thread; returns at
// once, whatever the user, the desktop or the log still have to do.
#include "MonitorModel/OutgoingNotification.h"

namespace vorbel {

class NotificationPoster {
 public:
  virtual ~NotificationPoster() = default;
  virtual void post(const OutgoingNotification& notification) = 0;
};

}  // namespace vorbel
