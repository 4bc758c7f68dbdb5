#pragma once
// Drives the sleep watch from the system's sleep notices: at will-sleep it records this
// machine's board entry under the current sleep switch, at the wake it posts the alert, if any.
// Lives on the main thread beside the alert controller, which does not exist in a check run.
#include <functional>

#include "MonitorModel/Alert.h"
#include "MonitorModel/SleepNotices.h"
#include "MonitorModel/SleepWatch.h"
#include "Platform/Base/WallClock.h"

namespace vorbel {

class AppModel;
class AppSettings;

class SleepAlerts {
 public:
  using Post = std::function<void(const Alert&)>;
  using TimeZone = std::function<std::string()>;

  // Follows `notices` from now until destroyed; every reference must outlive this object.
  SleepAlerts(SleepNotices& notices, const AppModel& model, const AppSettings& settings,
              const WallClock& wallClock, TimeZone timeZone, Post post);
  ~SleepAlerts();
  SleepAlerts(const SleepAlerts&) = delete;
  SleepAlerts& operator=(const SleepAlerts&) = delete;

  const SleepWatch& watch() const { return watch_; }

 private:
  void willSleep();
  void didWake();

  SleepNotices& notices_;
  const AppModel& model_;
  const AppSettings& settings_;
  const WallClock& wallClock_;
  TimeZone timeZone_;
  Post post_;
  SleepWatch watch_;
};

}  // namespace vorbel
