/*
 * Routes a notification click to one callback, chosen by which key its payload holds.
 */
#include "Vorbel/Services/NotificationClicks.h"

namespace vorbel {

void NotificationClicks::clicked(const NotificationClick& click) const {
  const auto& info = click.userInfo;
  // The first key found decides, even when its callback is not set: the click then does nothing.
  if (const auto it = info.find(OutgoingNotification::recordedRequestKey); it != info.end()) {
    if (openRecorded) openRecorded(it->second);
  } else if (const auto machine = info.find(OutgoingNotification::machineKey); machine != info.end()) {
    if (openMachine) openMachine(MachineID{machine->second});
  } else if (info.contains(OutgoingNotification::monitorWindowKey)) {
    if (bringMonitorForward) bringMonitorForward();
  }
}

}  // namespace vorbel
