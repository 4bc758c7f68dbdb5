/*
 * Turns a sleep into at most one alert. willSleep stores the start and the cause in `pending` if
 * the machine was busy, and didWake takes them out and builds the alert; with nothing stored, the
 * wake stays silent.
 */
#include "MonitorModel/SleepWatch.h"

#include <cmath>

#include "Platform/Base/CalendarMath.h"
#include "Platform/Base/DateText.h"
#include "ZidedezUzar/Layouts/FloatingPanelRunnerReading.h"

namespace vorbel {
namespace {

// A fixed locale keeps the 24-hour times and English weekday names the same whatever the user's
// settings.
constexpr std::string_view posixLocale = "en_US_POSIX";

bool sameDay(const CalendarComponents& a, const CalendarComponents& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

}  // namespace

void SleepWatch::willSleep(const MachineEntry& entry, WallTime now, bool enabled) {
  // A second notice before the wake keeps the first record, and with it the earlier start and its
  // cause.
  if (pending || !enabled) return;
  if (entry.status != MachineStatus::live || !entry.snapshot) return;
  // A reading exactly 30 seconds old still counts, one of 31 does not.
  if (now - entry.snapshot->timestamp > freshReading) return;
  if (auto busy = cause(*entry.snapshot)) pending = Pending{entry.info, now, *busy};
}

std::optional<Alert> SleepWatch::didWake(WallTime now, std::string_view timeZoneId) {
  // Emptied before any return, so a record that gives no alert cannot surface at a later wake.
  const std::optional<Pending> slept = std::exchange(pending, std::nullopt);
  // A clock set back during sleep can put the wake at or before the start, which leaves no range
  // to tell.
  if (!slept || now <= slept->since) return std::nullopt;
  return Alert::sleepCutShort(slept->machine.id, range(slept->since, now, timeZoneId),
                              slept->cause);
}

std::optional<Alert::SleepCause> SleepWatch::cause(const MetricsSnapshot& snapshot) {
  const FloatingPanelRunnerReading picked(snapshot.runners);
  // Only the picked runner is asked; if it is not working, the CPU load decides.
  if (picked.runner && isWorking(picked.runner->status)) {
    return Alert::SleepCause{Alert::SleepCause::Runner{picked.runner->kind, picked.runner->status}};
  }
  const auto load = snapshot.cpu ? snapshot.cpu->overallLoad() : std::nullopt;
  // An infinite load would pass the comparison, so it is ruled out first; a load of exactly 0.25
  // counts as busy.
  if (load && std::isfinite(*load) && *load >= busyCPULoad) {
    return Alert::SleepCause{Alert::SleepCause::CPU{*load}};
  }
  return std::nullopt;
}

std::string SleepWatch::range(WallTime from, WallTime to, std::string_view timeZoneId) {
  // Compares year, month and day in the given zone, so the same day number in another month is not
  // taken for one day.
  const bool oneDay =
      sameDay(calendarComponents(from, timeZoneId), calendarComponents(to, timeZoneId));
  const std::string_view pattern = oneDay ? "HH:mm" : "EEE HH:mm";
  return formatDateWithPattern(from, pattern, posixLocale, timeZoneId) + " to " +
         formatDateWithPattern(to, pattern, posixLocale, timeZoneId);
}

}  // namespace vorbel
