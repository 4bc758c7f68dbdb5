/*
 * Turns one machine's snapshot at a time into the alerts to post. alerts() clears out a machine
 * that is not live, passes over a snapshot it has already handled, and sends the rest through the
 * family methods, joining their results in call order. Each family reduces the snapshot to facts
 * and advances an Episode kept in a map under the machine and a detail; an alert is built when
 * advance() answers true. The episodes last from call to call, so a family that is switched off
 * has its episodes reset, not merely passed over.
 */
#include "MonitorModel/AlertDecider.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using Facts = Episode::Facts;

constexpr Duration minute = 60s;
constexpr Duration quarterHour = 900s;

// Looks the key up with find rather than operator[], so a reset never creates an entry for
// something not yet evaluated.
template <class Key>
void resetIfPresent(std::map<Key, Episode>& episodes, const Key& key) {
  if (auto found = episodes.find(key); found != episodes.end()) found->second.reset();
}

// The entries of one machine in a table keyed first by machine.
template <class Map>
auto machineRange(Map& map, const std::string& machine) {
  using Key = typename Map::key_type;
  // Keys compare by machine first, so one machine's entries lie side by side. The empty second
  // field must sort no later than any real one, as the empty string does for growth families;
  // otherwise the range would start too late and miss entries.
  auto first = map.lower_bound(Key{machine, {}});
  auto last = first;
  while (last != map.end() && last->first.machine == machine) ++last;
  // The second iterator lies outside the machine's entries, so it stays valid while entries inside
  // the range are erased.
  return std::pair(first, last);
}

// Keeps the order of first appearance, which a sorted set would lose.
template <class Value>
void appendUnique(std::vector<Value>& list, Value value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// The runners holding models (Ollama first when it lists one) and the runners at work.
struct RunnerLists {
  std::vector<RunnerKind> holders;
  std::vector<RunnerKind> busy;
};

// Ollama is a holder by its own model list, the other runners by status: working or idle. Busy
// takes any working runner, Ollama included. Ollama at work with an empty list beside another idle
// runner gives that other runner as the only holder and Ollama as the only busy one.
RunnerLists runnerLists(const MetricsSnapshot& snapshot) {
  RunnerLists lists;
  if (snapshot.ollama && !snapshot.ollama->models.empty()) {
    lists.holders.push_back(RunnerKind::ollama);
  }
  if (!snapshot.runners) return lists;
  for (const RunnerState& runner : *snapshot.runners) {
    const bool working = isWorking(runner.status);
    // Without the Ollama test, an idle Ollama with no model listed would count as a holder.
    if ((working || runner.status == RunnerStatus::idle) && runner.kind != RunnerKind::ollama) {
      appendUnique(lists.holders, runner.kind);
    }
    if (working) appendUnique(lists.busy, runner.kind);
  }
  return lists;
}

// None when the memory reading is missing or carries no level; callers treat both as a gap, not as
// normal pressure.
std::optional<MemoryPressureLevel> pressureLevel(const MetricsSnapshot& snapshot) {
  return snapshot.memory ? snapshot.memory->pressureLevel : std::nullopt;
}

}  // namespace

const EpisodeTiming AlertDecider::hotChipTiming{minute, 6s, minute, quarterHour};
const EpisodeTiming AlertDecider::criticalPressureTiming{Duration::zero(), Duration::zero(), minute,
                                                         quarterHour};
const EpisodeTiming AlertDecider::tightPressureTiming{30s, Duration::zero(), minute,
                                                      quarterHour};
const EpisodeTiming AlertDecider::panelWarningTiming{30s, Duration::zero(), minute,
                                                     quarterHour};
const EpisodeTiming AlertDecider::localAITiming{30s, Duration::zero(), minute, quarterHour};
const EpisodeTiming AlertDecider::memoryGrowthTiming{5s, Duration::zero(), minute,
                                                     300s};

// Built for each rule because the first period is the rule's own. The last one is zero, where the
// fixed timings have five or fifteen minutes.
EpisodeTiming AlertDecider::ruleTiming(const AlertRule& rule) {
  return {std::chrono::seconds(rule.seconds), Duration::zero(), minute, Duration::zero()};
}

std::vector<Alert> AlertDecider::alerts(const MachineEntry& entry, Instant now,
                                        const AlertFlags& flags) {
  const std::string& machine = entry.info.id.rawValue;
  if (entry.status != MachineStatus::live || !entry.snapshot) {
    // This also drops the last timestamp, so a machine that comes back is evaluated at once, even
    // on the snapshot it had before.
    forget(machine);
    return {};
  }
  const MetricsSnapshot& snapshot = *entry.snapshot;
  // Tests for an equal timestamp, not a later one, so a snapshot stamped earlier than the last is
  // still evaluated. The return comes before the switches are read: a switch turned off takes
  // effect with the next new snapshot.
  if (auto last = lastSnapshot.find(machine);
      last != lastSnapshot.end() && last->second == snapshot.timestamp) {
    return {};
  }
  lastSnapshot.insert_or_assign(machine, snapshot.timestamp);

  std::vector<Alert> raised;
  auto append = [&raised](std::vector<Alert> more) {
    raised.insert(raised.end(), std::make_move_iterator(more.begin()),
                  std::make_move_iterator(more.end()));
  };
  if (flags.hotChip) {
    append(hotChipAlerts(entry, snapshot, now));
  } else {
    // Resetting while the switch is off keeps time gathered earlier from counting once it is
    // turned on again.
    resetIfPresent(chips, {machine, ChipPart::cpu});
    resetIfPresent(chips, {machine, ChipPart::gpu});
  }
  if (flags.memoryPressure) {
    append(memoryPressureAlerts(entry, snapshot, now));
  } else {
    // Only warn and critical get episodes here; normal is what ends them.
    resetIfPresent(pressures, {machine, MemoryPressureLevel::warn});
    resetIfPresent(pressures, {machine, MemoryPressureLevel::critical});
  }
  // These families receive their switches instead of being skipped, because the panel watch and
  // the growth tracker must see each new snapshot even while their alerts are off.
  append(panelWarningAlerts(entry, snapshot, now, flags.panelWarnings));
  append(localAIAlerts(entry, snapshot, now, flags.localAI));
  append(memoryGrowthAlerts(entry, snapshot, now, flags.memoryGrowth));
  append(ruleAlerts(entry, snapshot, now, flags.rules));
  return raised;
}

// Most episodes are reset in place, while the watches, growth trackers and rule states are erased.
// The next live snapshot builds those again from nothing.
void AlertDecider::forget(const std::string& machine) {
  resetIfPresent(chips, {machine, ChipPart::cpu});
  resetIfPresent(chips, {machine, ChipPart::gpu});
  resetIfPresent(pressures, {machine, MemoryPressureLevel::warn});
  resetIfPresent(pressures, {machine, MemoryPressureLevel::critical});
  panelWatches.erase(machine);
  for (FloatingPanelWarning warning : allCases<FloatingPanelWarning>()) {
    resetIfPresent(panelEpisodes, {machine, warning});
  }
  for (LocalAIAlert kind : allCases<LocalAIAlert>()) resetIfPresent(localAIEpisodes, {machine, kind});
  growthWatches.erase(machine);
  auto [firstGrowth, lastGrowth] = machineRange(growthEpisodes, machine);
  for (auto it = firstGrowth; it != lastGrowth; ++it) it->second.reset();
  auto [firstRule, lastRule] = machineRange(ruleEpisodes, machine);
  ruleEpisodes.erase(firstRule, lastRule);
  lastSnapshot.erase(machine);
}

// Judges the two dies separately, so one call can raise an alert for each.
std::vector<Alert> AlertDecider::hotChipAlerts(const MachineEntry& entry,
                                               const MetricsSnapshot& snapshot, Instant now) {
  std::vector<Alert> raised;
  const auto& temperatures = snapshot.temperatures;
  for (ChipPart part : {ChipPart::cpu, ChipPart::gpu}) {
    const bool isCPU = part == ChipPart::cpu;
    const auto reading =
        temperatures ? StatFormat::sane(isCPU ? temperatures->cpuDieF : temperatures->gpuDieF)
                     : std::nullopt;
    if (!reading) continue;  // a gap in the data neither ends nor restarts anything
    // Rounding comes before the comparison so that the decision uses the same whole degree the
    // alert receives. With hotAt at 200, a reading of 199.5 counts as hot and 199.4 does not.
    const double rounded = std::round(*reading);
    // With warmAt at 180 and hotAt at 200, a reading of 205 gives the facts true, true, false; 190
    // gives false, true, false; 175 gives false, false, true.
    const HeatThresholds& limits = isCPU ? entry.info.chip.cpuTempF : entry.info.chip.gpuTempF;
    // Between warm and hot: a forgivable dip while waiting, and enough to stay active.
    const Facts facts{rounded >= limits.hotAt, rounded >= limits.warmAt, rounded < limits.warmAt};
    if (chips[{entry.info.id.rawValue, part}].advance(now, hotChipTiming, facts)) {
      raised.push_back(Alert::hotChip(entry.info, part, rounded));
    }
  }
  return raised;
}

// Raises at most one alert per call. The critical episode is advanced first, because its state
// afterwards decides whether the tight one may raise anything.
std::vector<Alert> AlertDecider::memoryPressureAlerts(const MachineEntry& entry,
                                                      const MetricsSnapshot& snapshot,
                                                      Instant now) {
  const auto level = pressureLevel(snapshot);
  if (!level) return {};
  const std::string& machine = entry.info.id.rawValue;
  const bool normal = *level == MemoryPressureLevel::normal;
  // Inserting into a std::map leaves references to other entries valid, so both episodes can be
  // held at once.
  Episode& critical = pressures[{machine, MemoryPressureLevel::critical}];
  Episode& tight = pressures[{machine, MemoryPressureLevel::warn}];
  // A level is present only when the memory reading is, so the reading can be dereferenced from
  // here on.
  const auto pressure = snapshot.memory->pressure;

  // At level warn the facts are false, true, false: not enough to begin a critical episode, but
  // not the end of one either.
  const bool firedCritical = critical.advance(
      now, criticalPressureTiming, {*level == MemoryPressureLevel::critical, !normal, normal});
  // A critical episode, and the quiet after its alert while pressure stays up, covers tight.
  if (*level == MemoryPressureLevel::critical || critical.isActive) {
    // Marks tight as under way without an alert, so that easing from critical to warn is not
    // announced as new trouble.
    tight.forceActive();
    tight.advanceActive(now, tightPressureTiming, !normal);
  } else if (tight.advance(now, tightPressureTiming,
                           {*level == MemoryPressureLevel::warn, !normal, normal})) {
    return {Alert::memoryPressure(entry.info, MemoryPressureLevel::warn, pressure)};
  }
  if (firedCritical) {
    return {Alert::memoryPressure(entry.info, MemoryPressureLevel::critical, pressure)};
  }
  return {};
}

std::vector<Alert> AlertDecider::panelWarningAlerts(const MachineEntry& entry,
                                                    const MetricsSnapshot& snapshot, Instant now,
                                                    const std::set<FloatingPanelWarning>& on) {
  using W = FloatingPanelWarning;
  const std::string& machine = entry.info.id.rawValue;
  FloatingPanelWarningWatch& watch = panelWatches[machine];
  // Updated before any switch is looked at, so the watch follows the machine without holes while
  // warnings are off.
  const std::vector<W> holding = watch.updateAll(snapshot);
  const auto forecast = watch.diskForecast();
  auto holds = [&holding](W warning) {
    return std::find(holding.begin(), holding.end(), warning) != holding.end();
  };
  const auto freeDisk = snapshot.disk ? std::optional(snapshot.disk->freeBytes) : std::nullopt;

  std::vector<Alert> raised;
  for (W warning : allCases<W>()) {
    if (warning == W::heat) continue;  // heat is the hot-chip family's
    const PanelKey key{machine, warning};
    if (!on.contains(warning)) {
      resetIfPresent(panelEpisodes, key);
      continue;
    }
    Episode& episode = panelEpisodes[key];
    if (warning == W::lowDisk) {
      // A low disk with growing swap raises only the swap alert; the low disk ends on its own.
      const auto swap = panelEpisodes.find({machine, W::swapOnLowDisk});
      // Tests both the current snapshot and the stored swap episode. The second covers the time
      // after the swap condition stops holding but before its episode ends, when a low-disk alert
      // would otherwise slip out.
      if (holds(W::swapOnLowDisk) || (swap != panelEpisodes.end() && swap->second.isActive)) {
        episode.forceActive();
      }
    }
    if (episode.advance(now, panelWarningTiming, Facts::plain(holds(warning)))) {
      raised.push_back(Alert::panelWarning(entry.info, warning, freeDisk, forecast));
    }
  }
  return raised;
}

// The first switch works out whether the condition holds, the second builds the alert from the
// same readings.
std::vector<Alert> AlertDecider::localAIAlerts(const MachineEntry& entry,
                                               const MetricsSnapshot& snapshot, Instant now,
                                               const std::set<LocalAIAlert>& on) {
  const std::string& machine = entry.info.id.rawValue;
  const RunnerLists runners = runnerLists(snapshot);
  const auto level = pressureLevel(snapshot);

  std::vector<Alert> raised;
  for (LocalAIAlert kind : allCases<LocalAIAlert>()) {
    const LocalAIKey key{machine, kind};
    if (!on.contains(kind)) {
      resetIfPresent(localAIEpisodes, key);
      continue;
    }
    std::optional<bool> condition;  // none: the reading is missing and the episode waits
    switch (kind) {
      case LocalAIAlert::memoryTight:
        if (level) condition = *level != MemoryPressureLevel::normal && !runners.holders.empty();
        break;
      // Never waits for a reading, unlike the other two: without runner data the list holds Ollama
      // at most, so the condition is simply false.
      case LocalAIAlert::twoRunners: condition = runners.holders.size() > 1; break;
      case LocalAIAlert::slowedByHeat:
        if (snapshot.thermalPressure) {
          condition = *snapshot.thermalPressure != ThermalPressure::nominal && !runners.busy.empty();
        }
        break;
    }
    if (!condition) continue;
    if (!localAIEpisodes[key].advance(now, localAITiming, Facts::plain(*condition))) continue;
    // Only reached with a condition, which memoryTight and slowedByHeat set only when their
    // reading exists. That is why memory and thermalPressure are dereferenced below without a
    // test.
    switch (kind) {
      case LocalAIAlert::memoryTight:
        raised.push_back(Alert::memoryTight(entry.info, runners.holders, snapshot.memory->pressure));
        break;
      case LocalAIAlert::twoRunners:
        raised.push_back(Alert::twoRunners(entry.info, runners.holders));
        break;
      case LocalAIAlert::slowedByHeat:
        raised.push_back(Alert::slowedByHeat(entry.info, *snapshot.thermalPressure, runners.busy));
        break;
    }
  }
  return raised;
}

std::vector<Alert> AlertDecider::memoryGrowthAlerts(const MachineEntry& entry,
                                                    const MetricsSnapshot& snapshot, Instant now,
                                                    bool on) {
  const std::string& machine = entry.info.id.rawValue;
  MemoryGrowthTracker& tracker = growthWatches[machine];
  // Fed before the switch is checked, so the tracker already knows the processes' past when the
  // alerts are turned on.
  tracker.add(snapshot.processes);
  auto [first, last] = machineRange(growthEpisodes, machine);
  if (!on) {
    for (auto it = first; it != last; ++it) it->second.reset();
    return {};
  }
  if (!snapshot.memory) return {};

  const MemoryStats& memory = *snapshot.memory;
  // The values are unsigned: with 16 total and 17 used, a plain subtraction would wrap to a huge
  // headroom instead of 0.
  const std::uint64_t headroom =
      memory.totalBytes >= memory.usedBytes ? memory.totalBytes - memory.usedBytes : 0;
  std::map<std::string, MemoryGrowthForecast> forecasts;
  for (auto& forecast : tracker.forecasts(headroom)) forecasts.emplace(forecast.id, forecast);
  // Joins the families growing now with those that have a stored episode, since a family that
  // stopped must still be advanced with a false fact to end. The names are copied because the loop
  // below inserts and erases in the map they come from.
  std::set<std::string> families;  // ascending text order
  for (const auto& [id, forecast] : forecasts) families.insert(id);
  for (auto it = first; it != last; ++it) families.insert(it->first.family);

  std::vector<Alert> raised;
  for (const std::string& family : families) {
    const GrowthKey key{machine, family};
    auto stored = growthEpisodes.find(key);
    Episode episode = stored != growthEpisodes.end() ? stored->second : Episode();
    const auto forecast = forecasts.find(family);
    if (episode.advance(now, memoryGrowthTiming, Facts::plain(forecast != forecasts.end()))) {
      raised.push_back(Alert::memoryGrowth(entry.info, forecast->second));
    }
    // A family that stopped growing leaves the table once its quiet period is over.
    const bool idle = !episode.isActive && !episode.raisedSince &&
                      (!episode.lastFired ||
                       now - *episode.lastFired >= memoryGrowthTiming.quietPeriod);
    // Erasing earlier would lose lastFired and with it the quiet period, so a family that paused
    // briefly could raise its alert again too soon.
    if (idle) {
      growthEpisodes.erase(key);
    } else {
      growthEpisodes.insert_or_assign(key, episode);
    }
  }
  return raised;
}

std::vector<Alert> AlertDecider::ruleAlerts(const MachineEntry& entry,
                                            const MetricsSnapshot& snapshot, Instant now,
                                            const std::vector<AlertRule>& rules) {
  const std::string& machine = entry.info.id.rawValue;
  auto [first, last] = machineRange(ruleEpisodes, machine);
  // Drops the states of rules no longer in the list; erase answers the next entry, which keeps the
  // walk going.
  for (auto it = first; it != last;) {
    const bool listed = std::any_of(rules.begin(), rules.end(), [&](const AlertRule& rule) {
      return rule.id == it->first.rule;
    });
    it = listed ? std::next(it) : ruleEpisodes.erase(it);
  }

  std::vector<Alert> raised;
  for (const AlertRule& rule : rules) {
    const RuleKey key{machine, rule.id};
    auto stored = ruleEpisodes.find(key);
    // Compares the whole rule, not only its id. A rule changed from 30 to 60 seconds gets a new
    // Episode instead of keeping time gathered under the old setting.
    RuleState state = stored != ruleEpisodes.end() && stored->second.rule == rule
                          ? stored->second
                          : RuleState{rule, Episode()};
    const auto reading = rule.reading(snapshot);
    // A missing reading leaves the episode as it was, neither advanced nor ended.
    if (reading &&
        state.episode.advance(now, ruleTiming(rule), Facts::plain(rule.holds(*reading)))) {
      raised.push_back(Alert::rule(entry.info, rule, *reading));
    }
    // Stored even without a reading, so an edited rule replaces its old state straight away.
    ruleEpisodes.insert_or_assign(key, std::move(state));
  }
  return raised;
}

}  // namespace vorbel
