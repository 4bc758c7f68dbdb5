/*
 * Decides whether the widgets should be reloaded, by comparing what they would show now with what
 * the last reload was made for. Machine entries are condensed into a key of status, heat, cause
 * and the levels of the picked stats. When an earlier key is passed in, a falling level is held
 * until the value is clearly below its threshold, so jitter around a threshold does not change the
 * key. shouldReload weighs the new key and the elapsed time against the last reload, and
 * Reload::after builds the record for the next decision. Nothing is stored here: all memory is in
 * the arguments, so the caller must keep the last reload.
 */
#include "ZidedezUzar/WidgetFeed/WidgetReloadPolicy.h"

#include "ZidedezUzar/Board/MachineHeatReading.h"

#include <cmath>

namespace vorbel {
namespace {

using Machine = WidgetReloadKey::Machine;

// Negative when `to` is earlier, as after the clock was set back; the callers test for that.
double secondsBetween(WallTime from, WallTime to) { return std::chrono::duration<double>(to - from).count(); }

bool usable(std::optional<double> v) { return v && std::isfinite(*v) && std::abs(*v) <= 1e12; }

HeatLevel lower(HeatLevel level) { return level == HeatLevel::hot ? HeatLevel::warm : HeatLevel::calm; }

// Steps down from the prior level towards the raw one while `stays` holds for the current level.
template <class Stays>
HeatLevel held(HeatLevel prior, HeatLevel raw, Stays stays) {
  // With thresholds 70 and 90, a margin of 2, prior hot, raw calm and a value of 69: hot needs
  // more than 88 and is left, warm needs more than 68 and stays. A raw level above the prior one
  // would be ignored, so callers use this only for a falling level.
  HeatLevel level = prior;
  while (level > raw && level != HeatLevel::calm && !stays(level)) level = lower(level);
  return level;
}

// Calm has no threshold of its own and would get the warm one, but held() stops before asking
// about calm.
double thresholdFor(const HeatThresholds& t, HeatLevel level) { return level == HeatLevel::hot ? t.hotAt : t.warmAt; }

// The judged value and thresholds of a stat's hold scale; none for a stat that is not held.
std::optional<std::pair<double, HeatThresholds>> holdScale(WidgetStat stat, double value, const ChipProfile& chip) {
  switch (stat) {
    case WidgetStat::cpuTemp: return std::pair(value, chip.cpuTempF);
    case WidgetStat::gpuTemp: return std::pair(value, chip.gpuTempF);
    case WidgetStat::cpuLoad:
    // Loads are fractions, so they are scaled to percent; the margin of 2 then means two
    // percentage points.
    case WidgetStat::gpuLoad: return std::pair(value * 100, HeatThresholds{70, 90});
    case WidgetStat::power:
      // Power is judged as a percentage of the package limit: 45 W of 60 W is 75. Without a
      // positive limit there is nothing to divide by, and the level is not held.
      if (chip.cpuPackageLimitWatts && *chip.cpuPackageLimitWatts > 0) {
        return std::pair(value / *chip.cpuPackageLimitWatts * 100, HeatThresholds{70, 90});
      }
      return std::nullopt;
    case WidgetStat::memoryPressure: return std::nullopt;
  }
  return std::nullopt;
}

Machine machineKey(const MachineInfo& info, MachineStatus status, const MetricsSnapshot* snapshot, const Machine* prior,
                   const std::unordered_set<WidgetStatPick>& picks) {
  Machine m{status, std::nullopt, {}, StatusCause::temperature};
  // The key of a machine that is not live carries its status alone, so changes in its readings
  // cannot cause a reload.
  if (status != MachineStatus::live) return m;
  // A machine that has just come back live starts from its raw levels, with nothing held.
  if (prior && prior->status != MachineStatus::live) prior = nullptr;
  const ChipProfile& chip = info.chip;
  std::optional<double> cpuDie, gpuDie;
  std::optional<MachineHeatReading> raw;
  if (snapshot) {
    if (snapshot->temperatures) {
      cpuDie = snapshot->temperatures->cpuDieF;
      gpuDie = snapshot->temperatures->gpuDieF;
    }
    raw = chip.machineHeatReading(cpuDie, gpuDie, snapshot->memory ? snapshot->memory->pressureLevel : std::nullopt,
                                  snapshot->thermalPressure);
  }
  if (raw) {
    m.heat = raw->level;
    if (prior && prior->heat && raw->level < *prior->heat) {
      // Only a fall is held; a rise is taken at once. One die near its threshold is enough to hold
      // the level, while memory and thermal pressure act through the raw level only.
      m.heat = held(*prior->heat, raw->level, [&](HeatLevel level) {
        const double margin = WidgetReloadPolicy::heatLeaveMarginF;
        return (usable(cpuDie) && *cpuDie > thresholdFor(chip.cpuTempF, level) - margin) ||
               (usable(gpuDie) && *gpuDie > thresholdFor(chip.gpuTempF, level) - margin);
      });
    }
  }
  const std::optional<HeatLevel> rawLevel = raw ? std::optional(raw->level) : std::nullopt;
  // The raw cause explains the raw level, so a level held above it keeps the earlier cause. The
  // two differ only after holding, which requires a prior, so the pointer is not null here.
  m.cause = m.heat == rawLevel ? (raw ? raw->cause : StatusCause::temperature) : prior->cause;
  for (const WidgetStatPick& pick : picks) {
    if (pick.machine != info.id || !snapshot) continue;
    const StatReading reading = widgetStatReading(*snapshot, pick.stat, chip);
    if (!reading.value || !reading.level) continue;
    HeatLevel level = *reading.level;
    // The default iterator is a mere placeholder; `prior` is tested first below, so it is never
    // compared.
    const auto priorLevel = prior ? prior->stats.find(pick.stat) : std::map<WidgetStat, HeatLevel>::const_iterator{};
    if (prior && priorLevel != prior->stats.end() && level < priorLevel->second) {
      if (const auto scale = holdScale(pick.stat, *reading.value, chip)) {
        level = held(priorLevel->second, level, [&](HeatLevel l) {
          return scale->first > thresholdFor(scale->second, l) - WidgetReloadPolicy::heatLeaveMarginF;
        });
      }
    }
    m.stats[pick.stat] = level;
  }
  return m;
}

// A machine missing from the key counts as not hot, so removing a hot machine also counts as
// leaving hot.
bool isHot(const WidgetReloadKey& key, const MachineID& id) {
  const auto found = key.machines.find(id);
  return found != key.machines.end() && found->second.heat == HeatLevel::hot;
}

}  // namespace

WidgetReloadKey WidgetReloadKey::make(const std::vector<MachineEntry>& entries, const std::optional<WidgetReloadKey>& holding,
                                      const std::unordered_set<WidgetStatPick>& picks) {
  WidgetReloadKey key;
  for (const MachineEntry& e : entries) {
    const Machine* prior = nullptr;
    if (holding) {
      const auto found = holding->machines.find(e.info.id);
      if (found != holding->machines.end()) prior = &found->second;
    }
    key.machines[e.info.id] = machineKey(e.info, e.status, e.snapshot ? &*e.snapshot : nullptr, prior, picks);
  }
  return key;
}

WidgetReloadKey WidgetReloadKey::make(const SharedSnapshotFile& file, const std::optional<WidgetReloadKey>& holding,
                                      const std::unordered_set<WidgetStatPick>& picks) {
  std::vector<MachineEntry> entries;
  for (const SharedMachine& m : file.machines) entries.push_back({m.info, m.status, m.snapshot, std::nullopt});
  return make(entries, holding, picks);
}

// A key without machines is settled.
bool WidgetReloadKey::isSettled() const {
  for (const auto& [id, m] : machines) {
    if (m.status == MachineStatus::waiting) return false;
  }
  return true;
}

namespace WidgetReloadPolicy {

Reload Reload::after(const std::optional<Reload>& previous, WidgetReloadKey key, WallTime at) {
  // Carried over from reload to reload, since the quiet period it starts can span several of them.
  std::optional<WallTime> leftHotAt = previous ? previous->leftHotAt : std::nullopt;
  if (previous) {
    for (const auto& [id, m] : previous->key.machines) {
      if (m.heat == HeatLevel::hot && !isHot(key, id)) leftHotAt = at;
    }
  }
  return {std::move(key), at, leftHotAt};
}

bool shouldReload(const std::optional<Reload>& last, const WidgetReloadKey& next, std::optional<WallTime> lastWriteAt,
                  WallTime now) {
  if (!last) return true;
  const double s = secondsBetween(last->at, now);
  // This spacing outranks every reason below, even a machine turning hot.
  if (s >= 0 && s < minimumSpacing) return false;
  // A negative time means the clock was set back; waiting for it to catch up could block reloads
  // for long.
  if (s < 0 || s >= heartbeat) return true;
  // After such a gap in landed writes the file had passed its maximum age, so a reload is due even
  // if the key is unchanged.
  if (lastWriteAt && secondsBetween(*lastWriteAt, now) >= static_cast<double>(SharedSnapshotFile::maxAge.count())) return true;
  if (next == last->key) return false;
  // Equal sizes, with each new id found in the old key, prove that both hold the same machines.
  if (next.machines.size() != last->key.machines.size()) return true;
  for (const auto& [id, m] : next.machines) {
    const auto before = last->key.machines.find(id);
    if (before == last->key.machines.end() || before->second.status != m.status) return true;
  }
  bool turnedHot = false;
  for (const auto& [id, m] : next.machines) turnedHot = turnedHot || (m.heat == HeatLevel::hot && !isHot(last->key, id));
  // Only heat, cause or stat levels differ from here on, and unless a machine turned hot they wait
  // for the long spacing.
  if (!turnedHot) return s >= heatOnlySpacing;
  if (last->leftHotAt) {
    const double sinceLeft = secondsBetween(*last->leftHotAt, now);
    // Damps a machine that swings in and out of hot: if the last reload, 600 s ago, recorded one
    // leaving hot, a machine turning hot now waits until 1800 s after that reload. It need not be
    // the same machine.
    if (sinceLeft >= 0 && sinceLeft < heatOnlySpacing) return s >= heatOnlySpacing;
  }
  return true;
}

// Looks at no key: 20 s after the last reload the answer is no, after 45 s it is yes.
bool shouldReloadOnWake(const std::optional<Reload>& last, WallTime now) {
  if (!last) return true;
  const double s = secondsBetween(last->at, now);
  return s < 0 || s >= minimumSpacing;
}

std::optional<Reload> afterFailedWrite(const Reload& failed, const std::optional<Reload>& current,
                                       const std::optional<Reload>& before) {
  // Compares by value, time included. If a newer reload was recorded while the write was pending,
  // `current` differs and is kept.
  return current == failed ? before : current;
}

}  // namespace WidgetReloadPolicy

}  // namespace vorbel
