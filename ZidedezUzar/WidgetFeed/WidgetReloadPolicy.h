#pragma once
// When the application asks the widget system to reload every widget timeline: what the widgets
// show, condensed into a key whose heat levels are held with a margin, and fixed spacings.
#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/Board/HeatLevel.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Board/StatusCause.h"
#include "ZidedezUzar/WidgetFeed/SharedSnapshotFile.h"
#include "ZidedezUzar/WidgetFeed/WidgetStat.h"

#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace vorbel {

struct WidgetReloadKey {
  struct Machine {
    MachineStatus status = MachineStatus::waiting;
    std::optional<HeatLevel> heat;
    std::map<WidgetStat, HeatLevel> stats;
    StatusCause cause = StatusCause::temperature;
    bool operator==(const Machine&) const = default;
  };

  std::unordered_map<MachineID, Machine> machines;

  static WidgetReloadKey make(const std::vector<MachineEntry>& entries, const std::optional<WidgetReloadKey>& holding,
                              const std::unordered_set<WidgetStatPick>& picks);
  static WidgetReloadKey make(const SharedSnapshotFile& file, const std::optional<WidgetReloadKey>& holding,
                              const std::unordered_set<WidgetStatPick>& picks);
  // No machine waits for its first sample.
  bool isSettled() const;
  bool operator==(const WidgetReloadKey&) const = default;
};

namespace WidgetReloadPolicy {

inline constexpr double minimumSpacing = 30, heatOnlySpacing = 1800, heartbeat = 2700, heatLeaveMarginF = 2;

struct Reload {
  WidgetReloadKey key;
  WallTime at;
  std::optional<WallTime> leftHotAt;  // the last time a machine stopped being hot

  static Reload after(const std::optional<Reload>& previous, WidgetReloadKey key, WallTime at);
  bool operator==(const Reload&) const = default;
};

bool shouldReload(const std::optional<Reload>& last, const WidgetReloadKey& next, std::optional<WallTime> lastWriteAt,
                  WallTime now);
bool shouldReloadOnWake(const std::optional<Reload>& last, WallTime now);
std::optional<Reload> afterFailedWrite(const Reload& failed, const std::optional<Reload>& current,
                                       const std::optional<Reload>& before);

}  // namespace WidgetReloadPolicy

}  // namespace vorbel
