#pragma once
// Notes at sleep time what was busy on this machine and, at the wake, raises one alert that
// tells how long it slept and what the sleep interrupted. A plain value kept by the alert
// controller on the main thread; nothing is saved.
#include <optional>
#include <string_view>

#include "MonitorModel/Alert.h"
#include "ZidedezUzar/Board/MachineEntry.h"

namespace vorbel {

struct SleepWatch {
  // A latest reading older than this at sleep time tells nothing about the sleep.
  static constexpr std::chrono::seconds freshReading{30};
  static constexpr double busyCPULoad = 0.25;

  struct Pending {
    MachineInfo machine;  // as it was at sleep time
    WallTime since;
    Alert::SleepCause cause;
    bool operator==(const Pending&) const = default;
  };

  std::optional<Pending> pending;

  // This machine's entry, the time sleep begins and its sleep-cut-short switch. Records what
  // was busy, unless a sleep is pending already.
  void willSleep(const MachineEntry& entry, WallTime now, bool enabled);
  // The alert for the pending sleep, written in the IANA time zone; nothing is pending after.
  std::optional<Alert> didWake(WallTime now, std::string_view timeZoneId);

  // What was busy in the snapshot: the runner that matters most when it is at work, else a
  // CPU at least a quarter busy.
  static std::optional<Alert::SleepCause> cause(const MetricsSnapshot& snapshot);
  // "01:05 to 07:45", or with weekdays when the two fall on different days: "Mon 23:10 to
  // Tue 07:45".
  static std::string range(WallTime from, WallTime to, std::string_view timeZoneId);

  bool operator==(const SleepWatch&) const = default;
};

}  // namespace vorbel
