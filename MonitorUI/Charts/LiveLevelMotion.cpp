/*
 * Decides whether a level may move and drops marks with repeated ids. Each liveLevelMoves overload
 * ends in gate(), and a machine entry is first reduced to a LiveChartMachine, so the rule is
 * written in one place.
 */
#include "MonitorUI/Charts/LiveLevelMotion.h"

#include "MonitorUI/Charts/GraphMotion.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"

#include <unordered_set>

namespace vorbel {

namespace LiveLevelMotion {

std::vector<LiveLevelMark> uniqueMarks(const std::vector<LiveLevelMark>& marks) {
  std::unordered_set<std::string> seen;
  std::vector<LiveLevelMark> out;
  out.reserve(marks.size());
  for (const LiveLevelMark& mark : marks) {
    // The insert reports false for an id already seen, so later marks of that id are skipped and
    // the input order stays.
    if (seen.insert(mark.id).second) out.push_back(mark);
  }
  return out;
}

}  // namespace LiveLevelMotion

namespace {
// liveAt counts by its presence, not its time, so the placeholder instant from still() opens the
// gate just as a real one does.
bool gate(bool graphMotionOn, bool reduceMotion, bool chartsLive, const LiveChartMachine& machine) {
  return graphMotionOn && !reduceMotion && chartsLive && machine.liveAt;
}
}  // namespace

LiveChartMachine LiveChartMachine::of(const std::optional<MachineEntry>& entry) {
  if (!entry) return {};
  return {true, entry->status == MachineStatus::live ? entry->lastHeardAt : std::nullopt};
}

LiveChartMachine LiveChartMachine::still(const MachineEntry& entry) {
  // Instant{} stands for any heard time: two samples a second apart give equal values.
  return {true, entry.status == MachineStatus::live && entry.lastHeardAt ? std::optional(Instant{}) : std::nullopt};
}

bool liveLevelMoves(bool graphMotionOn, bool reduceMotion, bool chartsLive, const std::optional<MachineEntry>& entry) {
  return gate(graphMotionOn, reduceMotion, chartsLive, LiveChartMachine::of(entry));
}

bool liveLevelMoves(const EnvironmentValues& env, const std::optional<MachineEntry>& entry) {
  return liveLevelMoves(env, LiveChartMachine::of(entry));
}

bool liveLevelMoves(const EnvironmentValues& env, const LiveChartMachine& machine) {
  return gate(GraphMotion::isOn(), env.reduceMotion, env.get<ChartsLiveKey>(), machine);
}

}  // namespace vorbel
