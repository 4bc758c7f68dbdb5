#pragma once
// Where the monitor goes on a desktop that shows no tray items (a plain GNOME Shell, say): when
// no tray host has appeared a few seconds after start, the dropdown's content opens in an
// ordinary window that the window manager places, minimises and closes. Closing it quits (the
// quit saves the histories first). The user is told once, by a notification, where the monitor
// is and that closing the window quits. When a tray host appears later, the window goes and the
// tray item takes over. Lives on the main thread for the life of the process.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Base/Clock.h"

class QWidget;

namespace vorbel {

class DesktopWindow;

class TrayFallback {
 public:
  struct Parts {
    std::function<bool()> hostAvailable;
    // The window's content: the dropdown's, in a widget of its own.
    std::function<QWidget*()> makeContent;
    // Whether the window shows, so the content follows the board while it does.
    std::function<void(bool shown)> setShown;
    std::function<void()> quit;
    // Whether the user was told where the monitor is, in this run or an earlier one.
    std::function<bool()> toldBefore;
    // Tells the user, which counts as told once the message was shown.
    std::function<void(const std::string& title, const std::string& body)> tell;
    // The tray item shown again once a host is there.
    std::function<void()> showTrayItem;
  };

  // How long a tray host may take to appear.
  static constexpr Duration waitForHost = std::chrono::seconds(5);
  static constexpr const char* title = "Vorbel";
  static constexpr const char* toldTitle = "Vorbel runs in a window";
  static constexpr const char* toldBody =
      "This desktop shows no tray, so Vorbel shows its monitor in a window of its own. Closing the "
      "window quits Vorbel.";

  // `start`: when the app started, on the clock `sampled` is given.
  TrayFallback(Parts parts, Instant start);
  ~TrayFallback();
  TrayFallback(const TrayFallback&) = delete;
  TrayFallback& operator=(const TrayFallback&) = delete;

  // Now and then (once per sample): opens the window when no host came in time, closes it when
  // one came.
  void sampled(Instant now);
  bool isShown() const;
  // A second launch: brings the window to the front when it is the monitor's place.
  bool raise();
  DesktopWindow* window() const { return window_.get(); }

 private:
  void open();
  void close();

  Parts parts_;
  std::optional<Instant> noHostSince_;
  std::unique_ptr<DesktopWindow> window_;
};

}  // namespace vorbel
