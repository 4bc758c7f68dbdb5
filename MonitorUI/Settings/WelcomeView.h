#pragma once
// The first-run welcome: a picture of a panel with the tray and its live strip, where to find
// the app (the tray, at the corner of the screen the tray item is at when the tray host tells
// where that is; the app's own window on a desktop without a tray), the login-item switch, the
// usage-sharing switch with what it sends (when usage sharing is offered), and Done, which
// Return presses.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MonitorModel/LoginItem.h"
#include "MonitorUI/MenuBar/MenuBarStripModel.h"
#include "Platform/ViewKit/Geometry.h"
#include "Platform/ViewKit/View.h"

namespace vorbel {

// Where the app shows itself on this desktop.
struct WelcomePlace {
  enum class Kind { tray, window };
  struct Corner {
    bool top = true;
    bool left = false;
    bool operator==(const Corner&) const = default;
  };

  Kind kind = Kind::tray;
  std::optional<Corner> corner;  // the tray item's, when known
  bool operator==(const WelcomePlace&) const = default;

  // The corner of the screen holding the middle of `item` (y-up) that the item is nearest to;
  // none when no screen holds it.
  static std::optional<Corner> cornerOf(const Rect& item, const std::vector<Rect>& screens);

  std::string heading() const;
  std::string sentence() const;
};

struct WelcomeView {
  static constexpr double width = 420;

  MenuBarStripModel strip;
  std::chrono::system_clock::time_point clock;
  std::string timeZoneId;
  std::string localeId = "en_US";  // the clock's
  LoginItem* loginItem = nullptr;
  std::optional<Binding<bool>> sharesUsage;  // none: usage sharing is not offered
  std::function<void()> done;
  WelcomePlace place;

  View body(BodyContext& cx) const;
};

// A panel with its tray strip (two other items and the strip) at the corner's side, and the
// clock.
View MenuBarPicture(const MenuBarStripModel& strip, std::chrono::system_clock::time_point clock,
                    const std::string& timeZoneId, const std::string& localeId, bool trayAtLeft = false);

}  // namespace vorbel
