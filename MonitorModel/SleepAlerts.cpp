/*
 * Feeds the sleep watch with this machine's entry, the clock and the alert switch, and posts what
 * it returns at the wake.
 */
#include "MonitorModel/SleepAlerts.h"

#include "MonitorModel/AlertFlags.h"
#include "MonitorModel/AppModel.h"

namespace vorbel {

SleepAlerts::SleepAlerts(const AppModel& model, const AppSettings& settings,
                         const WallClock& wallClock, TimeZone timeZone, Post post)
    : model_(model),
      settings_(settings),
      wallClock_(wallClock),
      timeZone_(std::move(timeZone)),
      post_(std::move(post)) {}

void SleepAlerts::willSleep() {
  const MachineID thisMac = MachineID::thisMac();
  const auto entry = model_.entry(thisMac);
  if (!entry) return;
  // The switch is read here, as sleep begins; didWake does not ask for it again.
  watch_.willSleep(*entry, wallClock_.now(),
                   AlertFlags::of(thisMac, settings_, model_).sleepCutShort);
}

void SleepAlerts::didWake() {
  // The zone is asked for at the wake, so one that changed since the start is used for the alert's
  // times.
  if (auto alert = watch_.didWake(wallClock_.now(), timeZone_())) post_(*alert);
}

}  // namespace vorbel
