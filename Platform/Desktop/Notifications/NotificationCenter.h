#pragma once
// The desktop's notification centre as the app's notification code needs it: whether it may
// post, posting under an identifier (a post under an identifier still on screen replaces that
// notification), and clicks on a notification with the payload it was posted with. Every call
// may come from any thread; answers and clicks arrive on the main thread.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MonitorModel/OutgoingNotification.h"

namespace vorbel {

// What the app posts, as the centre shows it.
using DesktopNotification = OutgoingNotification;

enum class NotificationAuthorization {
  unreachable,  // no notification server answered
  denied,
  authorized,   // a server that reports clicks
  provisional,  // a server that shows notifications but reports no clicks
};

struct NotificationClick {
  std::string identifier;
  std::map<std::string, std::string> userInfo;
  bool operator==(const NotificationClick&) const = default;
};

class NotificationCenter {
 public:
  using ErrorText = std::optional<std::string>;
  virtual ~NotificationCenter() = default;

  // Whether notifications may be shown; an error only when the question could not be asked
  // (no notification server answered it).
  virtual void requestAuthorization(std::function<void(bool granted, ErrorText error)> done) = 0;
  virtual void authorizationStatus(std::function<void(NotificationAuthorization)> done) = 0;
  // Shows `notification`; `done` gets the error when the centre refused it.
  virtual void add(const DesktopNotification& notification, std::function<void(ErrorText)> done) = 0;
  // A click on a notification this centre posted (its default action).
  virtual void setOnClick(std::function<void(const NotificationClick&)> onClick) = 0;
};

// Answers at once with preset results (or holds the permission question open until
// `answerHeld`, as a desktop slow to reply does) and records what was posted. One thread only.
class FakeNotificationCenter final : public NotificationCenter {
 public:
  bool holdsQuestion = false;
  bool granted = true;
  ErrorText askError;
  NotificationAuthorization status = NotificationAuthorization::authorized;
  ErrorText postError;
  int asked = 0;
  std::vector<DesktopNotification> posted;
  std::function<void(const NotificationClick&)> onClick;

  void requestAuthorization(std::function<void(bool, ErrorText)> done) override {
    ++asked;
    if (holdsQuestion) {
      heldAnswer_ = std::move(done);
    } else {
      done(granted, askError);
    }
  }
  // Gives the preset answer to the question held open.
  void answerHeld() { std::exchange(heldAnswer_, {})(granted, askError); }
  void authorizationStatus(std::function<void(NotificationAuthorization)> done) override { done(status); }
  void add(const DesktopNotification& notification, std::function<void(ErrorText)> done) override {
    if (!postError) posted.push_back(notification);
    done(postError);
  }
  void setOnClick(std::function<void(const NotificationClick&)> callback) override {
    onClick = std::move(callback);
  }
  // As if the user clicked the notification posted under `identifier`; false when none was.
  bool click(const std::string& identifier) {
    for (auto it = posted.rbegin(); it != posted.rend(); ++it) {
      if (it->identifier != identifier) continue;
      if (onClick) onClick({it->identifier, it->userInfo});
      return true;
    }
    return false;
  }

 private:
  std::function<void(bool, ErrorText)> heldAnswer_;
};

}  // namespace vorbel
