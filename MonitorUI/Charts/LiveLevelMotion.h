#pragma once
// The distinct marks of a list, and whether a level may move at all.
#include "MonitorUI/Charts/LiveLevelMark.h"
#include "Platform/ViewKit/Environment.h"
#include "ZidedezUzar/Board/MachineEntry.h"

#include <string>
#include <vector>

namespace vorbel {

namespace LiveLevelMotion {

// The marks with every repeated id dropped: the first mark of an id wins, as it does in a moving
// level, which shows one layer per id.
std::vector<LiveLevelMark> uniqueMarks(const std::vector<LiveLevelMark>& marks);

}  // namespace LiveLevelMotion

// Of a machine, what a live chart moves by, compared by value: a chart that holds this rather
// than the whole entry stays as it is when a reading it does not show changes.
struct LiveChartMachine {
  bool shown = false;             // there is a machine
  std::optional<Instant> liveAt;  // its newest sample's time, while it is live
  static LiveChartMachine of(const std::optional<MachineEntry>& entry);
  // The same without the sample's time, which only says whether there is one: what a view that
  // moves only when its figures change holds, so it stays equal from sample to sample.
  static LiveChartMachine still(const MachineEntry& entry);
  // The same with the sample's time kept elsewhere (a chart's holder): only whether there is one.
  LiveChartMachine heardApart() const { return {shown, liveAt ? std::optional(Instant{}) : std::nullopt}; }
  bool operator==(const LiveChartMachine&) const = default;
};

// The gate of a live level: it moves only while graph motion is on, reduce motion is off, the
// charts are live and the machine is live with a heard sample.
bool liveLevelMoves(bool graphMotionOn, bool reduceMotion, bool chartsLive, const std::optional<MachineEntry>& entry);
// The same with the switches of the environment and the process.
bool liveLevelMoves(const EnvironmentValues& environment, const std::optional<MachineEntry>& entry);
bool liveLevelMoves(const EnvironmentValues& environment, const LiveChartMachine& machine);

}  // namespace vorbel
