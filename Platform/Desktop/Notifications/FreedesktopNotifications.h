#pragma once
// The notification centre over org.freedesktop.Notifications. Our identifier maps to the
// server's id (passed as replaces_id while that notification is on screen); the click payload
// never leaves the process. Clicks count only when they come from the bus name that took the
// notification and only for ids we posted, also when the server took longer to give the id than a
// post waits. Bodies are escaped when the server reads markup.
#include "Platform/Desktop/DBus/BusConnection.h"
#include "Platform/Desktop/Notifications/NotificationCenter.h"

#include <memory>

namespace vorbel {

struct NotificationSender {
  std::string appName = "Vorbel";
  std::string appIcon = "com.kelmora.vorbel";     // icon name or file URI
  std::string desktopEntry = "com.kelmora.vorbel";  // desktop entry id, without ".desktop"
};

class FreedesktopNotifications final : public NotificationCenter {
 public:
  // How long a post waits for the server before it counts as failed, as D-Bus calls usually do.
  static constexpr int answerMillis = 25'000;

  explicit FreedesktopNotifications(BusAddress bus = BusAddress::session(), NotificationSender sender = {},
                                    int answerMillis = FreedesktopNotifications::answerMillis);
  ~FreedesktopNotifications() override;

  void requestAuthorization(std::function<void(bool, ErrorText)> done) override;
  void authorizationStatus(std::function<void(NotificationAuthorization)> done) override;
  void add(const DesktopNotification& notification, std::function<void(ErrorText)> done) override;
  void setOnClick(std::function<void(const NotificationClick&)> onClick) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Text escaped for a server that reads the body as markup.
std::string escapeNotificationMarkup(const std::string& text);

}  // namespace vorbel
