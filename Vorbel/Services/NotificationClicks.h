#pragma once
// What a click on one of the application's notifications opens: the recorded request it points
// at, else the machine it is about, else the monitor's window it tells of; a payload with none
// of them opens nothing.
#include <functional>
#include <string>

#include "Platform/Desktop/Notifications/NotificationCenter.h"
#include "ZidedezUzar/Board/MachineID.h"

namespace vorbel {

struct NotificationClicks {
  std::function<void(const std::string& identity)> openRecorded;
  std::function<void(const MachineID& machine)> openMachine;
  std::function<void()> bringMonitorForward;

  void clicked(const NotificationClick& click) const;
};

}  // namespace vorbel
