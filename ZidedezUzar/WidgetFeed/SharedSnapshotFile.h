#pragma once
// The one file the application writes for its desktop widgets: per machine its identity,
// status, a slimmed copy of its latest snapshot, short load series, the last hour of each
// widget stat, the mean core load per core type and a 12-hour heat ribbon; once for the file
// its write time and the temperature unit shown.
#include "Platform/Base/Expected.h"
#include "Platform/Base/JsonFwd.h"
#include "ZidedezUzar/Board/MachineBoard.h"
#include "ZidedezUzar/Board/MachineInfo.h"
#include "ZidedezUzar/Board/MachineStatus.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"
#include "ZidedezUzar/WidgetFeed/WidgetStat.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace vorbel {

class HistoryStore;

using OptionalSeries = std::vector<std::optional<double>>;

struct SharedMachine {
  static constexpr int seriesSeconds = 300, lastHourMinutes = 60, heatCellMinutes = 10, heatCellCount = 72;

  MachineInfo info;
  MachineStatus status = MachineStatus::waiting;
  std::optional<MetricsSnapshot> snapshot;  // slimmed
  bool isMadeUp = false;
  OptionalSeries cpuLoad;
  OptionalSeries gpuLoad;
  std::optional<std::map<WidgetStat, OptionalSeries>> lastHour;
  std::optional<std::map<CoreType, double>> coreHour;
  std::optional<OptionalSeries> heatRibbon;

  // Offline, unless not set up.
  SharedMachine stopped() const;
  bool operator==(const SharedMachine&) const = default;
};

struct SharedSnapshotFile {
  static constexpr std::int64_t currentVersion = 1;
  static constexpr std::chrono::seconds maxAge{4500};

  std::int64_t version = currentVersion;
  WallTime writtenAt;
  std::vector<SharedMachine> machines;
  std::optional<TemperatureUnit> temperatureUnit;

  // None while this Mac's data is made up.
  static std::optional<SharedSnapshotFile> make(const MachineBoard& board,
                                                const std::unordered_map<MachineID, std::shared_ptr<const HistoryStore>>& histories,
                                                const std::set<MachineID>& madeUp, WallTime now);
  // The listed machines (every machine without a list) stopped, written at `at`.
  SharedSnapshotFile stopping(const std::optional<std::set<MachineID>>& ids, WallTime at) const;
  // What to write after the data source changed: this Mac stopped, when its data is now made up.
  static std::optional<SharedSnapshotFile> afterSourceSwap(const std::optional<SharedSnapshotFile>& lastWritten,
                                                           const std::set<MachineID>& madeUp, WallTime now);
  // 72 ten-minute cells of the hottest minute mean, from the last 720 minutes.
  static OptionalSeries heatCells(const OptionalSeries& minuteMeans);

  const SharedMachine* machine(const MachineID& id) const;
  bool isOld(WallTime at) const;
  WallTime turnsOldAt() const { return writtenAt + maxAge; }

  // The JSON text; fails on a non-finite number.
  Expected<std::string, JsonEncodeError> encode() const;
  static Expected<SharedSnapshotFile, JsonDecodeError> decode(std::string_view text);

  bool operator==(const SharedSnapshotFile&) const = default;
};

// The snapshot without what the widgets never draw (processes, local AI, sensors, clocks...).
MetricsSnapshot slimmedForWidgets(const MetricsSnapshot& snapshot);

}  // namespace vorbel
