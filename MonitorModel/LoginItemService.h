#pragma once
// The system service that opens the application at login. The desktop layer implements it
// over an XDG autostart entry; tests and screenshots use services with a fixed state.
#include <optional>
#include <string>

#include "MonitorModel/LoginItemStatus.h"

namespace vorbel {

struct LoginItemError {
  std::string description;  // shown after "Could not change it: "
  bool operator==(const LoginItemError&) const = default;
};

class LoginItemService {
 public:
  virtual ~LoginItemService() = default;
  // Read fresh from the system each time.
  virtual LoginItemStatus status() const = 0;
  // Each answers the system's error, or none on success.
  virtual std::optional<LoginItemError> registerItem() = 0;
  virtual std::optional<LoginItemError> unregisterItem() = 0;
  // Opens the system's settings of the programs started at login.
  virtual void openLoginItems() = 0;
};

}  // namespace vorbel
