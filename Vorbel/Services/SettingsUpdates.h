#pragma once
// The update service as the settings window's About page sees it.
#include "MonitorModel/Settings/UpdatesService.h"
#include "MonitorUI/Settings/SettingsPages.h"
#include "Platform/Desktop/Notifications/NotificationCenter.h"
#include "Vorbel/Services/Updates.h"

namespace vorbel {

class SettingsUpdates final : public UpdatesService {
 public:
  explicit SettingsUpdates(Updates& updates) : updates_(updates) {}
  bool isAvailable() const override { return updates_.isAvailable(); }
  bool checksAutomatically() const override { return updates_.checksAutomatically(); }
  void setChecksAutomatically(bool on) override { updates_.setChecksAutomatically(on); }
  std::optional<std::chrono::system_clock::time_point> lastChecked() const override {
    const auto checked = updates_.lastChecked();
    if (!checked) return std::nullopt;
    return std::chrono::system_clock::time_point(*checked);
  }
  bool canCheck() const override { return updates_.canCheck(); }
  void checkNow() override { updates_.checkNow(); }

 private:
  Updates& updates_;
};

// What the desktop's notification server says, as the alerts page shows it: nothing on the
// desktop ever asks, so no server means no alert can be shown; a refusal is a refusal;
// anything else lets alerts through.
inline NotificationAccess notificationAccess(NotificationAuthorization authorization) {
  switch (authorization) {
    case NotificationAuthorization::unreachable: return NotificationAccess::unavailable;
    case NotificationAuthorization::denied: return NotificationAccess::denied;
    case NotificationAuthorization::authorized:
    case NotificationAuthorization::provisional: break;
  }
  return NotificationAccess::allowed;
}

}  // namespace vorbel
