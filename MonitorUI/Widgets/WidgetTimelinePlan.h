#pragma once
// The entries a widget's timeline holds: now, the moment the data turns old, and the moment it
// turns stale, each with the content at that moment; and when to ask for a new timeline.
#include "MonitorUI/Widgets/WidgetContent.h"

#include <chrono>
#include <vector>

namespace vorbel {

struct WidgetTimelinePlan {
  static constexpr std::chrono::seconds refreshAfter{60};

  struct Entry {
    WallTime date;
    WidgetContent content;
    bool operator==(const Entry&) const = default;
  };

  std::vector<Entry> entries;  // one to three, in date order
  WallTime refreshAt;

  WidgetTimelinePlan(const std::optional<SharedSnapshotFile>& file, const WidgetStyle& style, WallTime now);
  WidgetTimelinePlan(const std::optional<SharedSnapshotFile>& file, const WidgetStyle& style, WallTime now,
                     const LastSeenFormat& timeFormat);

  // The dates of the planned entries alone.
  static std::vector<WallTime> entryDates(const std::optional<SharedSnapshotFile>& file, WallTime now);

  bool operator==(const WidgetTimelinePlan&) const = default;
};

}  // namespace vorbel
