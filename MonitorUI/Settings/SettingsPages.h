#pragma once
// The general pages of the settings window: General (login item and temperature unit), Alerts
// (the built-in notifications), Widgets (the widget styles) and About (version, updates,
// usage sharing and the application's commands).
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "MonitorModel/AppSettings.h"
#include "MonitorModel/LoginItem.h"
#include "MonitorModel/Settings/UpdatesService.h"
#include "MonitorUI/Settings/AlertRulesGroup.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineBoard.h"

namespace vorbel {

// The login item's switch with the lines that explain a refused or held registration.
View loginSwitchRow(LoginItem& item);

struct GeneralPage {
  AppSettings* settings = nullptr;
  LoginItem* loginItem = nullptr;

  bool operator==(const GeneralPage&) const = default;
  View body(BodyContext& cx) const;
};

// Whether notifications can reach the user, as the desktop's notification server tells;
// `unavailable` when no notification server answers.
enum class NotificationAccess { allowed, denied, notAsked, unavailable };

struct AlertsPage {
  // Asks for the notification access and answers through the callback, on the main thread.
  using ReadAccess = std::function<void(std::function<void(NotificationAccess)>)>;

  AppSettings* settings = nullptr;
  std::function<MachineBoard()> board;
  bool forPicture = false;
  std::optional<NotificationAccess> fixedAccess;  // a fixed answer for pictures
  ReadAccess readAccess;                          // none: nothing is read, no note shows
  std::function<void(bool)> appPickerOpened;      // an app picker of the rules opened or closed
  std::optional<AlertRulesGroup::PicturePicker> picturePicker;
  // Changes each time the window comes to the front: the access is read again, since a hidden
  // window shown again on this page does not make it appear anew.
  std::uint64_t activations = 0;

  View body(BodyContext& cx) const;
};

struct WidgetsPage {
  struct Picture {
    std::string file;
    std::string size;
  };
  struct Style {
    std::string name;
    std::string detail;
    std::vector<Picture> pictures;
  };
  static const std::vector<Style>& styles();
  // The widget pictures in the resource folder are drawn at this many pixels per point.
  static constexpr double kWidgetPictureScale = 2;
  // One picture of a style, 120 points high (134 when large), or a dash of that height when
  // the resource folder lacks it. It shows temperatures in the process's current unit.
  static View widgetPicture(const Style& style, const Picture& picture);
  // The resource a picture is drawn from in `unit`: "<file>-celsius" in Celsius where the
  // folder has one (the widgets that show temperatures), else `file`.
  static std::string shownFile(const Picture& picture, TemperatureUnit unit);

  bool operator==(const WidgetsPage&) const = default;
  View body(BodyContext& cx) const;
};

struct AboutPage {
  AppSettings* settings = nullptr;
  UpdatesService* updates = nullptr;  // none: no updates group
  bool usageAvailable = false;
  std::string version;
  std::function<void()> quit;
  std::function<void()> sendFeedback;
  std::function<void()> copyDiagnostics;
  std::function<std::chrono::system_clock::time_point()> now;
  std::string timeZoneId;
  std::string localeId = "en_US";

  View body(BodyContext& cx) const;
};

}  // namespace vorbel
