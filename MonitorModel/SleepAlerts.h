#pragma once
// Drives the sleep watch from the system's sleep and wake notices (the desktop layer's
// SleepWakeSource calls willSleep and didWake on the main thread): at will-sleep it records this
// machine's board entry under the current sleep switch, at the wake it posts the alert, if any.
// Lives beside the alert controller, which does not exist in a check run.
#include <functional>

#include "MonitorModel/Alert.h"
#include "MonitorModel/SleepWatch.h"
#include "Platform/Base/WallClock.h"

namespace vorbel {

class AppModel;
class AppSettings;

class SleepAlerts {
 public:
  using Post = std::function<void(const Alert&)>;
  using TimeZone = std::function<std::string()>;

  // Every reference must outlive this object.
  SleepAlerts(const AppModel& model, const AppSettings& settings, const WallClock& wallClock,
              TimeZone timeZone, Post post);

  // The machine is about to sleep: the record must be made before this returns.
  void willSleep();
  void didWake();

  const SleepWatch& watch() const { return watch_; }

 private:
  const AppModel& model_;
  const AppSettings& settings_;
  const WallClock& wallClock_;
  TimeZone timeZone_;
  Post post_;
  SleepWatch watch_;
};

}  // namespace vorbel
