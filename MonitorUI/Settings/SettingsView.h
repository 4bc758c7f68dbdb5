#pragma once
// The whole content of the settings window: the sidebar on the left, and the page column with
// the current page's title and the page, scrolled. It gathers the focus stops of everything on
// screen into the navigation, scrolls to a control a search pick rings, and puts the navigation
// and the dark colour scheme into the environment below it. With `forPicture` it draws whole
// pages unscrolled, for still pictures.
#include <functional>

#include "MonitorModel/Settings/SettingsNavigation.h"
#include "MonitorUI/Settings/AIModelsPage.h"
#include "MonitorUI/Settings/SettingsPages.h"

namespace vorbel {

class ScrollPosition;

// Where the shown page is scrolled, kept outside the window's views: a window whose views were
// let go (closed, then opened again) shows the page where the user left it. Another page starts
// at its top.
class SettingsPageScroll {
 public:
  std::shared_ptr<ScrollPosition> forPage(SettingsPage page);

 private:
  SettingsPage page_ = SettingsPage::general;
  std::shared_ptr<ScrollPosition> position_;
};

struct SettingsView {
  AppSettings* settings = nullptr;
  std::function<MachineBoard()> board;
  std::function<bool()> previewMoves;  // the window is visible: the strip preview's numbers roll
  std::function<bool()> trayShowsOneReading;  // the tray item's icon shows only the strip's first reading
  LoginItem* loginItem = nullptr;
  UpdatesService* updates = nullptr;
  bool usageAvailable = false;
  std::string version;
  std::function<void()> quit;
  std::function<void()> sendFeedback;
  std::function<void()> copyDiagnostics;
  SettingsNavigation* navigation = nullptr;
  bool forPicture = false;
  std::optional<NotificationAccess> notificationAccess;
  AlertsPage::ReadAccess readNotificationAccess;
  std::function<std::chrono::system_clock::time_point()> now;
  std::string timeZoneId;
  // The AI models page's readings and actions.
  std::function<std::optional<OllamaLastSeen>()> ollamaLastSeen;
  OllamaDetailsSource* ollamaDetails = nullptr;
  std::optional<OpenOllamaAction> openOllama;
  std::function<void()> openSpeedTest;
  std::function<void()> refreshGPULimit;
  std::function<void(const std::string&)> openLink;
  RunReview* review = nullptr;
  std::string home;
  std::function<bool()> floatingPanelIsOpen;
  std::function<void(bool)> setFloatingPanelOpen;
  std::function<void(bool)> appPickerOpened;
  std::optional<AlertRulesGroup::PicturePicker> picturePicker;
  std::shared_ptr<SettingsPageScroll> pageScroll;  // none: each page shown starts at its top

  static constexpr double width = 740;
  static constexpr double sidebarWidth = 220;

  View body(BodyContext& cx) const;

 private:
  View page() const;
};

}  // namespace vorbel
