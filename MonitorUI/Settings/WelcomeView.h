#pragma once
// The first-run welcome: a picture of the right end of the menu bar with the live strip, where
// to find the app, the login-item switch, the usage-sharing switch with what it sends (when
// usage sharing is offered), and Done, which Return presses.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "MonitorModel/LoginItem.h"
#include "MonitorUI/MenuBar/MenuBarStripModel.h"
#include "Platform/ViewKit/View.h"

namespace vorbel {

struct WelcomeView {
  static constexpr double width = 420;

  MenuBarStripModel strip;
  std::chrono::system_clock::time_point clock;
  std::string timeZoneId;
  std::string localeId = "en_US";  // the clock's
  LoginItem* loginItem = nullptr;
  std::optional<Binding<bool>> sharesUsage;  // none: usage sharing is not offered
  std::function<void()> done;

  View body(BodyContext& cx) const;
};

// The right end of a menu bar: the strip, the network symbol and the clock.
View MenuBarPicture(const MenuBarStripModel& strip, std::chrono::system_clock::time_point clock,
                    const std::string& timeZoneId, const std::string& localeId);

}  // namespace vorbel
