/*
 * Builds an alert's notification, storing its machine under machineKey for the click to read.
 */
#include "MonitorModel/OutgoingNotification.h"

#include "MonitorModel/Alert.h"

namespace vorbel {

OutgoingNotification OutgoingNotification::of(const Alert& alert) {
  return {alert.notificationID(), alert.title, alert.body, {{machineKey, alert.machine}}, true};
}

}  // namespace vorbel
