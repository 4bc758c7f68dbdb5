#pragma once
// What changed between two lists of marks, and whether a level may move at all.
#include "MonitorUI/Charts/LiveLevelMark.h"
#include "Platform/ViewKit/Environment.h"
#include "ZidedezUzar/Board/MachineEntry.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace vorbel {

namespace LiveLevelMotion {

enum class Change { appear, move, remove };

// The marks with every repeated id dropped: the first mark of an id wins. A level shows one
// layer per id, so a later mark of the same id would otherwise leave a layer nobody removes.
std::vector<LiveLevelMark> uniqueMarks(const std::vector<LiveLevelMark>& marks);

// By id: new ids appear, ids whose mark differs move, ids that are gone are removed; unchanged
// marks have no entry. Repeated ids count by their first mark, in both lists.
std::unordered_map<std::string, Change> changes(const std::vector<LiveLevelMark>& from,
                                                const std::vector<LiveLevelMark>& to);

}  // namespace LiveLevelMotion

// Of a machine, what a live chart moves by, compared by value: a chart that holds this rather
// than the whole entry stays as it is when a reading it does not show changes.
struct LiveChartMachine {
  bool shown = false;             // there is a machine
  std::optional<Instant> liveAt;  // its newest sample's time, while it is live
  static LiveChartMachine of(const std::optional<MachineEntry>& entry);
  bool operator==(const LiveChartMachine&) const = default;
};

// The gate of a live level: it moves only while graph motion is on, reduce motion is off, the
// charts are live and the machine is live with a heard sample.
bool liveLevelMoves(bool graphMotionOn, bool reduceMotion, bool chartsLive, const std::optional<MachineEntry>& entry);
// The same with the switches of the environment and the process.
bool liveLevelMoves(const EnvironmentValues& environment, const std::optional<MachineEntry>& entry);
bool liveLevelMoves(const EnvironmentValues& environment, const LiveChartMachine& machine);

}  // namespace vorbel
