#pragma once
// The answers to the widget host's three requests for a placed widget. Every call first appends
// one line to the refresh log beside the feed file (when the app-group container exists); the
// snapshot and the timeline then read the feed file afresh and set the process's temperature
// unit from it (the system's unit when the file has none). No call fails: without a container
// or a readable file the widget draws what it draws for missing data.
#include "MonitorUI/Widgets/WidgetTimelinePlan.h"
#include "VorbelWidgets/MachineWidgets.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"
#include "ZidedezUzar/WidgetFeed/SharedSnapshotStore.h"
#include "ZidedezUzar/WidgetFeed/WidgetRefreshLog.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

struct WidgetContext {
  WidgetFamily family = WidgetFamily::systemSmall;
  WidgetPointSize size;
};

struct FeedEntry {
  WallTime date;
  WidgetContent content;
  bool operator==(const FeedEntry&) const = default;
};

struct FeedTimeline {
  std::vector<FeedEntry> entries;
  WallTime refreshAt;  // when the host should ask again
};

// What the providers read of the process, so tests can give a container of their own.
struct FeedEnvironment {
  SharedSnapshotStore::Lookup lookup;  // the app-group container, none when it does not exist
  std::function<WallTime()> now;
  std::function<std::string()> timeZone;
  std::function<TemperatureUnit()> systemUnit;

  // The container under $XDG_DATA_HOME when the app made it, the system clock and zone, and
  // the unit of the locale.
  static FeedEnvironment standard();
};

// The feed file or none; sets the process's temperature unit as a side effect.
std::optional<SharedSnapshotFile> readFeed(const FeedEnvironment& environment);

class WidgetProvider {
 public:
  WidgetProvider(const MachineWidget& widget, const FeedEnvironment& environment) : widget_(widget), environment_(environment) {}

  // Never reads the feed file and never changes the temperature unit.
  FeedEntry placeholder(const WidgetContext& context) const;
  FeedEntry snapshot(const WidgetConfiguration& configuration, const WidgetContext& context) const;
  FeedTimeline timeline(const WidgetConfiguration& configuration, const WidgetContext& context) const;

 private:
  void log(WidgetRefreshCall call, const WidgetContext& context) const;
  WidgetStyle style(const WidgetContext& context, const std::optional<WidgetConfiguration>& configuration) const;

  const MachineWidget& widget_;
  const FeedEnvironment& environment_;
};

}  // namespace vorbel
