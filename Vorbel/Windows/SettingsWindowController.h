#pragma once
// The one settings window: built on the first show and kept for the life of the process
// (closing hides it, so its page, search and focus survive). It routes the window's keys to the
// navigation (Tab and Shift-Tab before Qt's own focus chain, Escape through the ranked steps,
// Ctrl+W closes), tells the sampler what the open window draws, and keeps the search index in
// step with this machine's chip, the layouts and whether Ollama is present. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "MachineSensors/Ollama/OllamaDetails.h"
#include "MachineSensors/Sampling/IOReportDemand.h"
#include "MachineSensors/Sampling/TopListDemand.h"
#include "MonitorModel/AppModel.h"
#include "MonitorModel/AppSettings.h"
#include "MonitorModel/LoginItem.h"
#include "MonitorModel/Settings/LoadedModelRows.h"
#include "MonitorModel/Settings/SettingsNavigation.h"
#include "MonitorModel/Settings/UpdatesService.h"
#include "MonitorUI/Settings/AIModelsPage.h"
#include "MonitorUI/Settings/SettingsPages.h"
#include "MonitorUI/Settings/SettingsView.h"
#include "Platform/Desktop/Windows/DesktopWindow.h"
#include "Vorbel/Services/SettingsOllamaDetails.h"
#include "Vorbel/Windows/AppWindows.h"
#include "Vorbel/Windows/WindowPlacement.h"

class QKeyEvent;

namespace vorbel {

class HostingView;

class SettingsWindowController final : public SettingsWindow {
 public:
  struct Services {
    AppModel& model;
    AppSettings& settings;
    std::function<std::unique_ptr<LoginItem>()> makeLoginItem;
    std::shared_ptr<IOReportDemand> ioReport;  // may be absent
    std::shared_ptr<TopListDemand> topLists;   // may be absent; asked for every app while a picker is open
    std::function<bool()> floatingPanelIsOpen;
    std::function<void(bool)> setFloatingPanelOpen;
    std::function<bool()> trayShowsOneReading;  // the tray item's icon shows only the strip's first reading
    UpdatesService* updates = nullptr;         // none until the app has an update service
    bool usageAvailable = false;
    AlertsPage::ReadAccess readNotificationAccess;
    std::function<void()> quit;
    std::function<void()> sendFeedback;
    std::function<void()> copyDiagnostics;
    std::function<std::string()> timeZone;
    std::string version;
    // The AI models page's readings and actions; each may be absent.
    OllamaDetails* ollamaDetails = nullptr;
    RunReview* review = nullptr;
    std::optional<OpenOllamaAction> openOllama;
    std::function<void()> openSpeedTest;
    std::function<void()> refreshGPULimit;
    std::function<void(const std::string&)> openLink;
    std::string home;
    // Where the window opens; its height follows the visible area of that screen.
    WindowPlacement placement;
  };

  static constexpr double width = 740;
  static constexpr double tallest = 720;

  explicit SettingsWindowController(Services services);
  ~SettingsWindowController() override;

  void show() override;
  void showAIModels() override;
  void showFloatingPanelLayouts() override;
  void close();
  // Coming back to the app with the settings open reads the login item's status and the
  // notification access again: either may have changed on the desktop meanwhile.
  void applicationBecameActive();
  // Reads the login item's status again, as when the other window's switch changed it.
  void refreshLoginItem();

  // After every board change: when Ollama was last seen, and the index's two flags.
  void boardChanged();

  SettingsNavigation& navigation() { return navigation_; }
  // None until the window is first shown.
  const LoginItem* loginItem() const { return loginItem_.get(); }
  const std::optional<OllamaLastSeen>& ollamaLastSeen() const { return ollamaLastSeen_; }
  DesktopWindow* window() { return window_.get(); }
  HostingView* hostingView() { return hosting_; }

  // The window's content height for a visible screen height: 60 less, at most 720.
  static double contentHeight(std::optional<double> visibleHeight);
  // What the window does with a key before anything inside sees it; true when consumed.
  bool handleKey(const QKeyEvent& event);

 private:
  class KeyFilter;

  // Clears the search and shows the window on `page` (`fromTop`: scrolled back to its top).
  void showPage(SettingsPage page, bool fromTop = false);
  void makeWindow();
  void rebuildSearchIndex();
  void setDrawing(bool drawing);
  void observeBecomingActive();

  Services services_;
  SettingsNavigation navigation_;
  std::unique_ptr<LoginItem> loginItem_;
  std::unique_ptr<DesktopWindow> window_;
  HostingView* hosting_ = nullptr;  // owned by the window
  std::shared_ptr<SettingsPageScroll> pageScroll_ = std::make_shared<SettingsPageScroll>();
  std::unique_ptr<KeyFilter> keyFilter_;
  std::unique_ptr<QObject> activeObserver_;  // the app's became-active signal, from the first show
  std::optional<SettingsOllamaDetails> ollamaDetails_;
  std::optional<OllamaLastSeen> ollamaLastSeen_;
  bool showsOllamaSettings_ = false;
  bool floatingPanelResets_ = true;
  bool pickerOpen_ = false;  // an app picker of the alert rules is open
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The menu-bar stats the search lists: every stat, except core-class loads the chip lacks
// unless the menu bar already shows them.
std::vector<MenuBarItem> searchableMenuBarItems(const MenuBarLayout& layout, const ChipProfile* chip);

}  // namespace vorbel
