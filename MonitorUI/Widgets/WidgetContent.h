#pragma once
// Everything one widget entry draws, built from the shared snapshot file for a widget style at
// a moment: one machine card per style machine (marked old once the data is old, offline once
// the file is stale), the data's age, whether the application is taken to be stopped, and the
// one model the style's layout needs.
#include "MonitorUI/CardModel/LastSeenFormat.h"
#include "MonitorUI/CardModel/MachineCardModel.h"
#include "MonitorUI/CoreTiles/Tile07Rings.h"
#include "MonitorUI/Widgets/CoresWidgetModel.h"
#include "MonitorUI/Widgets/HeatWidgetModel.h"
#include "MonitorUI/Widgets/MemoryWidgetModel.h"
#include "MonitorUI/Widgets/PowerWidgetModel.h"
#include "MonitorUI/Widgets/StatWidgetModel.h"
#include "MonitorUI/Widgets/WidgetAge.h"
#include "MonitorUI/Widgets/WidgetStyle.h"
#include "ZidedezUzar/WidgetFeed/SharedSnapshotFile.h"

#include <optional>
#include <vector>

namespace vorbel {

struct WidgetContent {
  WidgetStyle style;
  std::vector<MachineCardModel> cards;  // one per style machine
  std::optional<StatWidgetModel> stat;
  std::optional<CoresWidgetModel> cores;
  std::optional<PowerWidgetModel> power;
  std::optional<MemoryWidgetModel> memory;
  std::optional<HeatWidgetModel> heat;
  std::optional<WidgetAge> age;          // only while the first machine is live
  std::optional<WidgetStopped> stopped;  // the first machine is offline
  std::vector<StatWidgetModel> hours;    // the large layout's last-hour grid

  // No file: missing, unreadable or undecodable. Times of day are written in the user's
  // current locale and time zone.
  WidgetContent(const std::optional<SharedSnapshotFile>& file, const WidgetStyle& style, WallTime now);
  // The same with a fixed time format (pictures and tests).
  WidgetContent(const std::optional<SharedSnapshotFile>& file, const WidgetStyle& style, WallTime now,
                const LastSeenFormat& timeFormat);

  // The first card's rings; none without cards.
  std::optional<RingsModel> rings() const;
  // The name of the first card; none without cards.
  std::optional<std::string> firstMachineName() const;

  bool operator==(const WidgetContent&) const = default;
};

// The stats of the large widget's last-hour grid, in order.
inline constexpr std::array<WidgetStat, 4> widgetHourStats{WidgetStat::cpuTemp, WidgetStat::cpuLoad, WidgetStat::gpuLoad,
                                                           WidgetStat::memoryPressure};

}  // namespace vorbel
