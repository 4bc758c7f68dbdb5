#pragma once
// Where the monitor goes on a desktop that shows no tray items (a plain GNOME Shell, say): when
// no tray host has appeared a few seconds after start, the dropdown's content opens in an
// ordinary window that the window manager places, minimises and closes. Closing it quits (the
// quit saves the histories first). The user is told once, by a notification, where the monitor
// is and that closing the window quits. When a tray host appears later, the window goes and the
// tray item takes over.
// Qt speaks one kind of tray for the life of the process, chosen when the tray item was built.
// A host of the other kind that appears while the window shows cannot take the item, so the
// window offers a restart, after which the new copy finds that host. Lives on the main thread
// for the life of the process.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Base/Clock.h"
#include "Platform/Base/Observable.h"
#include "Platform/ViewKit/View.h"

class QWidget;

namespace vorbel {

class DesktopWindow;

class TrayFallback : public Observable {
 public:
  struct Parts {
    // A host that can show the tray item.
    std::function<bool()> hostAvailable;
    // A host of the kind of tray the item does not speak: only a new copy can move there.
    std::function<bool()> otherKindHostAvailable;
    // The window's content: the dropdown's, in a widget of its own, below `restartNotice`.
    std::function<QWidget*(View restartNotice)> makeContent;
    // Whether the window shows, so the content follows the board while it does.
    std::function<void(bool shown)> setShown;
    std::function<void()> quit;
    // Whether the user was told where the monitor is, in this run or an earlier one.
    std::function<bool()> toldBefore;
    // Tells the user, which counts as told once the message was shown.
    std::function<void(const std::string& title, const std::string& body)> tell;
    // The tray item shown again once a host is there.
    std::function<void()> showTrayItem;
    // Quits as the Quit command does and starts the program again.
    std::function<void()> restart;
  };

  // How long a tray host may take to appear.
  static constexpr Duration waitForHost = std::chrono::seconds(5);
  static constexpr const char* title = "Vorbel";
  static constexpr const char* toldTitle = "Vorbel runs in a window";
  static constexpr const char* toldBody =
      "This desktop shows no tray, so Vorbel shows its monitor in a window of its own. Closing the "
      "window quits Vorbel.";
  static constexpr const char* restartNotice = "A tray is now available. Vorbel must restart to move there.";
  static constexpr const char* restartButton = "Restart";

  // `start`: when the app started, on the clock `sampled` is given.
  TrayFallback(Parts parts, Instant start);
  ~TrayFallback();
  TrayFallback(const TrayFallback&) = delete;
  TrayFallback& operator=(const TrayFallback&) = delete;

  // Now and then (once per sample): opens the window when no host came in time, closes it when
  // one came.
  void sampled(Instant now);
  bool isShown() const;
  // Whether the window offers to restart into a tray of the other kind.
  bool offersRestart() const { return offersRestart_.get(); }
  void restart();
  // A second launch: brings the window to the front when it is the monitor's place.
  bool raise();
  DesktopWindow* window() const { return window_.get(); }

 private:
  void open();
  void close();

  Parts parts_;
  std::optional<Instant> noHostSince_;
  std::unique_ptr<DesktopWindow> window_;
  Observed<bool> offersRestart_{registrar(), false};
};

// The line above the window's content while it offers a restart, with the "Restart" button;
// nothing otherwise.
struct TrayRestartNotice {
  TrayFallback* fallback;
  bool operator==(const TrayRestartNotice&) const = default;
  View body() const;
};

}  // namespace vorbel
