#pragma once
// How the data a widget draws stands: when the application wrote it and whether it is old by
// now, and the state in which the application is taken to be not running.
#include "Platform/Base/WallTime.h"

#include <chrono>
#include <optional>
#include <string>

namespace vorbel {

struct WidgetAge {
  static constexpr std::chrono::seconds oldAfter{300};

  WallTime writtenAt;
  bool isOld = false;

  bool operator==(const WidgetAge&) const = default;
};

struct WidgetStopped {
  // When the machine's last snapshot was taken, already formatted (its time of day, and its day
  // when that is not the day shown); none without one.
  std::optional<std::string> lastReading;

  static WidgetStopped notRunning(std::optional<std::string> lastReading) { return {std::move(lastReading)}; }

  std::string title() const { return "Vorbel isn't running"; }
  std::string detail() const {
    return lastReading ? "Last reading " + *lastReading + ". Click to open." : "Click to open.";
  }

  bool operator==(const WidgetStopped&) const = default;
};

}  // namespace vorbel
