#pragma once
// Turns the machine board into user notifications. Every change of the board becomes one check
// (copies of the entries with the alert switches that apply to each), handed through a
// newest-only channel to one consumer thread that alone owns the alert decider and posts each
// alert through the controller's poster, which drops an alert that waits (for the desktop's
// leave to show notifications) once its switch is off. Sleep and wake come from the desktop, so work cut
// short by sleep is reported on wake. It also routes clicks on the application's notifications
// to the windows. Not made in a check run. Created and destroyed on the main thread.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MonitorModel/AlertDecider.h"
#include "MonitorModel/AlertFlags.h"
#include "MonitorModel/NotificationPoster.h"
#include "MonitorModel/SleepAlerts.h"
#include "MonitorModel/SwitchesNow.h"
#include "Platform/Base/Channel.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/MainExecutor.h"
#include "Platform/Base/Task.h"
#include "Platform/Base/WallClock.h"
#include "Platform/Desktop/Notifications/NotificationCenter.h"
#include "Platform/Desktop/Power/SleepWake.h"
#include "ZidedezUzar/Board/MachineBoard.h"
#include "ZidedezUzar/Board/MachineEntry.h"

namespace vorbel {

class AppModel;
class AppSettings;
class WindowRouter;

struct BoardCheck {
  std::vector<std::pair<MachineEntry, AlertFlags>> entries;  // board order
};

class AlertController {
 public:
  struct Services {
    NotificationCenter& center;        // clicks come from it
    std::shared_ptr<NotificationPoster> poster;  // every alert goes through it
    SleepWakeSource* sleepWake = nullptr;  // none: no sleep alerts
    MainExecutor& main;
    const Clock& clock;  // the continuous clock: the instant of a machine never heard
    const WallClock& wallClock;
    std::function<std::string()> timeZone;
  };

  // None in a check run (logged). The model, settings, router and services must outlive it.
  static std::unique_ptr<AlertController> make(AppModel& model, AppSettings& settings, WindowRouter* router,
                                                const std::vector<std::string>& arguments, Services services);
  AlertController(AppModel& model, AppSettings& settings, WindowRouter* router, Services services);
  AlertController(AppModel& model, AppSettings& settings, WindowRouter* router, Services services,
                  Channel<BoardCheck> channel);
  // Ends the channel; the consumer handles a check still waiting, then ends.
  ~AlertController();
  AlertController(const AlertController&) = delete;
  AlertController& operator=(const AlertController&) = delete;

  // The check of the board as it stands, with the switches in force now.
  static BoardCheck check(const MachineBoard& board, const AppSettings& settings, const AppModel& model);

  // The alert switches as they stand, followed on the main thread and read by the poster's.
  using SwitchesNow = vorbel::SwitchesNow<AlertFlags>;

 private:
  void watchSwitches();
  void watchBoard();
  void watchSleep();

  AppModel& model_;
  AppSettings& settings_;
  Services services_;
  ChannelSender<BoardCheck> checks_;
  std::shared_ptr<SwitchesNow> switches_ = std::make_shared<SwitchesNow>();
  SleepAlerts sleepAlerts_;
  Task consumer_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorbel
