#pragma once
// The system service that opens the application at login. The desktop layer implements it
// over an XDG autostart entry; tests and screenshots use services with a fixed state.
#include <string>

#include "MonitorModel/LoginItemStatus.h"
#include "Platform/Base/Expected.h"

namespace vorbel {

class LoginItemService {
 public:
  virtual ~LoginItemService() = default;
  // Read fresh from the system each time.
  virtual LoginItemStatus status() const = 0;
  // A failure carries the system's text for the user (shown after "Could not change it: ").
  virtual Expected<void, std::string> registerItem() = 0;
  virtual Expected<void, std::string> unregisterItem() = 0;
  // Opens the system's settings of the programs started at login.
  virtual void openLoginItems() = 0;
};

}  // namespace vorbel
