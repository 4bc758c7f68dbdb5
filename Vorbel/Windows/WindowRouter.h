#pragma once
// The one object through which the parts of the application open each other's windows: the
// dropdown, notification clicks, the floating panel and the settings window hold the router,
// not each other. It carries the openings that involve more than one object (a machine's
// details, the floating panel with its usage event and its layout). Main thread only; made
// once at start-up.
#include <functional>
#include <string>

#include "MonitorModel/AppSettings.h"
#include "MonitorModel/Review/RunReview.h"
#include "MonitorModel/Usage.h"
#include "Vorbel/Windows/AppWindows.h"

namespace vorbel {

class Updates;

class WindowRouter {
 public:
  struct Windows {
    FloatingPanelWindow* floatingPanel = nullptr;
    DetailWindow* detail = nullptr;
    SettingsWindow* settings = nullptr;
    SpeedTestWindow* speedTest = nullptr;
  };

  // `usage` may be absent: the openings then send no usage event.
  WindowRouter(AppSettings& settings, Usage* usage, Windows windows)
      : settings_(settings), usage_(usage), windows_(windows) {}
  WindowRouter(AppSettings& settings, Usage* usage) : WindowRouter(settings, usage, Windows()) {}

  AppSettings& settings() const { return settings_; }
  Usage* usage() const { return usage_; }
  const Windows& windows() const { return windows_; }
  // A window whose controller is made after the router.
  void setSettingsWindow(SettingsWindow* window) { windows_.settings = window; }
  // The software updates, whose ready version the dropdown shows; none until set.
  Updates* updates() const { return updates_; }
  void setUpdates(Updates* updates) { updates_ = updates; }
  // The review of recorded requests; none until set.
  RunReview* review() const { return review_; }
  void setReview(RunReview* review) { review_ = review; }
  void track(UsageEvent event) const;

  // A notification about a machine was clicked: the review's recorded-request details and its
  // notice that a request is gone make way for the machine's details.
  void openMachine(const MachineID& machine);
  // The dropdown's detail action: the machine's details, then "detail_opened".
  void showDetail(const MachineID& machine);
  // The Settings… command, the dropdown's and a second launch: "settings_opened", then the
  // settings window.
  void showSettings();
  void showAIModelsSettings();
  void showSpeedTest();
  // A slowdown notice was clicked: this machine's detail window, showing the request in the
  // review, or the review's notice that it no longer holds it.
  void openRecordedRequest(const std::string& identity);
  // The notice that the monitor runs in a window was clicked: what a second launch does, as
  // set by the application; nothing until set.
  void setBringMonitorForward(std::function<void()> bring) { bringMonitorForward_ = std::move(bring); }
  void bringMonitorForward() const {
    if (bringMonitorForward_) bringMonitorForward_();
  }

  // Closes a visible panel (remembered for the next launch), else opens it; an opening counts
  // as "floating_panel_opened".
  void toggleFloatingPanel();
  // Makes the layout the chosen one and shows the panel with it; always counts as an opening.
  void openFloatingPanel(const std::string& layoutID);
  // The settings window's switch: open (always counted) or close a visible panel.
  void setFloatingPanel(bool open);

 private:
  AppSettings& settings_;
  Usage* usage_;
  Windows windows_;
  Updates* updates_ = nullptr;
  RunReview* review_ = nullptr;
  std::function<void()> bringMonitorForward_;
};

}  // namespace vorbel
