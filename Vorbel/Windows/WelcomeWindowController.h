#pragma once
// The welcome window of the first launch: shown once per user (the "welcomeShown" flag, set
// before it shows), never in a check run; when it closes, by Done, Return or the close button,
// it runs its caller's action once. Main thread only.
#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MonitorModel/AppModel.h"
#include "MonitorModel/AppSettings.h"
#include "MonitorModel/LoginItem.h"
#include "MonitorUI/Settings/WelcomeView.h"
#include "Platform/Base/DefaultsStore.h"
#include "Platform/Base/Observable.h"
#include "Platform/Desktop/Windows/DesktopWindow.h"
#include "Vorbel/Windows/WindowPlacement.h"

namespace vorbel {

class HostingView;

class WelcomeWindowController {
 public:
  static constexpr std::string_view shownKey = "welcomeShown";

  struct Services {
    AppModel& model;
    AppSettings& settings;
    DefaultsStore& defaults;
    bool usageAvailable = false;
    std::function<std::unique_ptr<LoginItem>()> makeLoginItem;
    std::function<std::string()> timeZone;
    WindowPlacement placement;
  };

  // Where the app shows itself, as its owner last told: the welcome's words and picture follow
  // it. Until told: the tray, corner unknown, and the whole strip.
  struct Place : Observable {
    Observed<WelcomePlace> where{registrar()};
    Observed<std::optional<MenuBarStripModel>> trayStrip{registrar()};  // the part the tray item shows
  };

  explicit WelcomeWindowController(Services services);
  ~WelcomeWindowController();

  // Shows the window on the first launch that is not a check run; true when it did.
  bool showIfFirstRun(const std::vector<std::string>& arguments, std::function<void()> whenClosed);
  void show();
  // What Done does: closes the window and lets it go.
  void done();
  // Coming back to the app with the window open reads the login item's status again: it may
  // have changed on the desktop meanwhile.
  void applicationBecameActive();
  // Reads the login item's status again, as when the other window's switch changed it.
  void refreshLoginItem();
  void setPlace(const WelcomePlace& where, std::optional<MenuBarStripModel> trayStrip);
  // Whether the window shows now, so that its place is worth telling.
  bool isShown() const;

  // None until the window is first shown.
  LoginItem* loginItem() { return loginItem_.get(); }
  DesktopWindow* window() { return window_.get(); }
  HostingView* hostingView() { return hosting_; }

 private:
  void makeWindow();
  void windowWillClose();

  Services services_;
  std::unique_ptr<LoginItem> loginItem_;
  std::unique_ptr<QObject> activeObserver_;  // the app's became-active signal, from the first show
  std::unique_ptr<DesktopWindow> window_;
  HostingView* hosting_ = nullptr;  // owned by the window
  std::function<void()> whenClosed_;
  Place place_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorbel
