/*
 * Builds this Mac's strip model, then swaps each live slot's value for a steadied one. A number or
 * bar has its level judged with hysteresis and then passes a slot that delays a changed value;
 * temperatures shown as numbers are averaged and held instead. What is remembered between calls
 * sits in one SteadyMachine, keyed by item or core index. The snapshot clock must advance once per
 * strip, before the slots are visited, because that answer tells the number and bar counters
 * whether a sample is new or merely drawn again.
 */
#include "MonitorUI/MenuBar/MenuBarStripSteadier.h"

#include "MonitorUI/Charts/CoreGroups.h"
#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/Board/LoadThresholds.h"

#include <chrono>
#include <cmath>
#include <set>

namespace vorbel {
namespace {

using Rule = MenuBarItemHeatRule;

// Loads are judged in whole percents.
constexpr double kWarmPercent = 70;
constexpr double kHotPercent = 90;
// Counted in the unit of the value judged: percent points for loads, degrees for temperatures. It
// also sets how far a shown temperature may lag before it is replaced.
constexpr double kMargin = 2;

// What a level is judged from: a value and its two thresholds.
struct LevelInput {
  double value;
  double warmAt;
  double hotAt;
};

double secondsBetween(WallTime from, WallTime to) { return std::chrono::duration<double>(to - from).count(); }

std::optional<LevelInput> loadInput(std::optional<double> value) {
  if (!value) return std::nullopt;
  // Rounding first judges the load as a whole percent: 0.896 becomes 90 and is hot, 0.694 becomes
  // 69 and is calm.
  return LevelInput{std::round(*value * 100), kWarmPercent, kHotPercent};
}

// The level input of a number or bar by its item's heat rule; temperatures only for bars.
std::optional<LevelInput> levelInput(Rule rule, const StatReading& r, const MetricsSnapshot& snapshot,
                                     const ChipProfile& chip, bool withTemperatures) {
  if (!r.value) return std::nullopt;
  switch (rule) {
    case Rule::load: return loadInput(r.value);
    case Rule::powerShare: {
      auto limit = packageLimit(chip);
      if (!limit) return std::nullopt;
      return LevelInput{*r.value, *limit * LoadThresholds::cpuAndGPU.warmAt, *limit * LoadThresholds::cpuAndGPU.hotAt};
    }
    case Rule::gpuMemoryShare: {
      // A limit of 0 would put both thresholds at 0 and make even a value of 0 hot.
      if (!snapshot.gpu || !snapshot.gpu->memoryLimitBytes || *snapshot.gpu->memoryLimitBytes == 0) return std::nullopt;
      const double limitGiB = static_cast<double>(*snapshot.gpu->memoryLimitBytes) / 1073741824.0;
      return LevelInput{*r.value, limitGiB * LoadThresholds::gpuMemoryShare.warmAt, limitGiB * LoadThresholds::gpuMemoryShare.hotAt};
    }
    case Rule::cpuTemperature:
    case Rule::gpuTemperature: {
      if (!withTemperatures) return std::nullopt;
      const HeatThresholds t = *temperatureThresholds(rule, chip);
      return LevelInput{*r.value, t.warmAt, t.hotAt};
    }
    case Rule::memoryPressure:
    case Rule::gpuThrottle:
    case Rule::plain: return std::nullopt;
  }
  return std::nullopt;
}

StripReading relevelled(StripReading m, HeatLevel l) {
  if (m.level == l) return m;
  m.level = l;
  if (m.heat) m.heat = StripHeat::inBand(*m.heat, l);
  return m;
}

// The fill stays as measured while heat is forced into the steadied level's band, so a bar can
// drop a little and keep its level's colour.
StripBar relevelled(const StripBar& b, Rule rule, HeatLevel l) {
  double heat = 0;
  switch (rule) {
    case Rule::load:
    case Rule::powerShare: heat = StripHeat::inBand(heatOfLoad(b.fill), l); break;
    case Rule::cpuTemperature:
    case Rule::gpuTemperature: heat = StripHeat::inBand(b.fill, l); break;
    default: heat = StripHeat::ofLevel(l); break;
  }
  return {b.fill, heat, l, false};
}

struct Steadying {
  SteadyMachine& machine;
  const MetricsSnapshot& snapshot;
  const ChipProfile& chip;
  bool isNew;

  // The level is steadied before the slot because a level change lets a new number through at
  // once. With load at 91, then 89 twice: the first 89 stays hot, being within the margin, and
  // waits behind the shown 91; the second makes the level fall to warm, so 89 appears.
  StripReading number(MenuBarItem item, const StripReading& m) {
    SteadyNumber& e = machine.numbers[item];
    StatReading r = reading(item, snapshot, chip);
    auto input = levelInput(heatRule(item), r, snapshot, chip, false);
    StripReading steadied = m;
    if (m == StripReading::missing() || !input) {
      e.level.reset();
    } else {
      steadied = relevelled(m, e.level.update(isNew, input->value, input->warmAt, input->hotAt));
    }
    std::optional<StripReading> x;
    if (steadied != StripReading::missing()) x = steadied;
    return e.slot.update(x, steadied.level, isNew).value_or(StripReading::missing());
  }

  StripReading temperature(MenuBarItem item) {
    SteadyTemperature& t = machine.temperatures[item];
    const StatKind statKind = kind(item);
    const HeatThresholds thresholds = *temperatureThresholds(heatRule(item), chip);
    const std::optional<double> v = value(item, snapshot);
    const StatReading r = StatReading::make(statKind, v, chip);
    // One unusable value discards the samples, the shown figure and the level, so nothing from
    // before a gap enters a later average.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > 1e12 || !r.value) {
      t = SteadyTemperature{};
      return StripReading::missing();
    }
    const WallTime date = snapshot.timestamp;
    bool isNewSample = false;
    // Compared with this item's own last sample, not with the strip-wide isNew: an item added
    // while the snapshot is unchanged still needs its first sample, or the mean below would divide
    // by zero.
    if (t.samples.empty() || t.samples.back().at != date) {
      t.samples.push_back({date, *v});
      // A sample 3 s old, or dated after this one, no longer counts.
      std::erase_if(t.samples, [&](const SteadyTemperature::Sample& s) {
        // With samples at 0, 1 and 2 s and a new one at 3 s, the first has age 3 and goes. The new
        // one has age 0 and stays, so the list is not empty afterwards.
        const double age = secondsBetween(s.at, date);
        return age >= MenuBarStripSteadier::averageWindow || age < 0;
      });
      isNewSample = true;
    }
    double sum = 0;
    for (const auto& s : t.samples) sum += s.fahrenheit;
    const double mean = sum / static_cast<double>(t.samples.size());
    // The level follows the current sample, not the mean.
    const HeatLevel l = t.level.update(isNewSample, *r.value, thresholds.warmAt, thresholds.hotAt);
    StatReading averaged = StatReading::make(statKind, mean, chip);
    // The mean is used while its own level agrees with the steadied one; otherwise the current
    // reading is shown, so that the figure does not contradict its colour just after a rise.
    StatReading candidate = averaged.level == l ? averaged : r;
    candidate.level = l;
    if (shouldShow(t, candidate, l, date)) {
      t.shown = candidate;
      t.shownSince = date;
    }
    return StripReading::from(*t.shown, heatRule(item), chip);
  }

  static bool shouldShow(const SteadyTemperature& t, const StatReading& candidate, HeatLevel l, WallTime date) {
    if (!t.shown || !t.shown->value || !candidate.value || !t.shownSince) return true;
    if (t.shown->level != l) return true;
    if (std::fabs(*candidate.value - *t.shown->value) >= kMargin) return true;
    // Held at most 5 s of sample time; a date before the shown one means the clock went back.
    const double held = secondsBetween(*t.shownSince, date);
    return held >= MenuBarStripSteadier::temperatureHold || held < 0;
  }

  // Temperature bars are steadied here like other bars, without averaging. An empty bar clears the
  // slot and is returned as it came, which is why the fallback is the bar itself.
  StripBar bar(MenuBarItem item, const StripBar& b) {
    SteadyBar& e = machine.bars[item];
    StatReading r = reading(item, snapshot, chip);
    auto input = levelInput(heatRule(item), r, snapshot, chip, true);
    StripBar steadied = b;
    if (input && !b.isEmpty()) {
      steadied = relevelled(b, heatRule(item), e.level.update(isNew, input->value, input->warmAt, input->hotAt));
    } else {
      e.level.reset();
    }
    std::optional<StripBar> x;
    if (!steadied.isEmpty()) x = steadied;
    return e.slot.update(x, steadied.level, isNew).value_or(steadied);
  }

  StripCores cores(const StripCores& g) {
    std::vector<std::pair<CoreType, std::vector<CoreStats>>> now;
    if (snapshot.cpu) now = coreGroups(snapshot.cpu->cores);
    std::vector<int> counts;
    for (const auto& group : now) counts.push_back(static_cast<int>(group.second.size()));
    // A core added or removed (or cores the model could not group) starts the cores afresh. The
    // first sample after a fresh start has nothing to compare with and counts as no change.
    const bool sameShape = counts == StripSlot{MenuBarItem::everyCore, g}.shape().coreCounts;
    const bool sameAsBefore = machine.coreCounts.empty() || counts == machine.coreCounts;
    // Stored before the early return, so the next call with the same counts passes: going from {4,
    // 8} to {4, 6} shows one strip unsteadied, then steadies afresh.
    machine.coreCounts = counts;
    if (!sameShape || !sameAsBefore) {
      machine.coreBars.clear();
      return g;
    }
    StripCores out = g;
    std::set<std::int64_t> current;
    for (std::size_t i = 0; i < now.size(); ++i) {
      for (std::size_t j = 0; j < now[i].second.size(); ++j) {
        const CoreStats& core = now[i].second[j];
        current.insert(core.index);
        out.groups[i][j] = coreBar(core, g.groups[i][j]);
      }
    }
    // Equal counts do not prove the same cores: index 3 may have given way to index 9, and its old
    // state must go.
    std::erase_if(machine.coreBars, [&](const auto& kv) { return !current.contains(kv.first); });
    return out;
  }

  StripBar coreBar(const CoreStats& core, const StripBar& b) {
    SteadyBar& e = machine.coreBars[core.index];
    StatReading r = StatReading::make(StatKind::coreLoads, core.load, chip);
    auto input = loadInput(r.value);
    std::optional<StripBar> x;
    if (b.isEmpty()) {
      e.level.reset();
    } else if (!input) {
      e.level.reset();
      x = b;
    } else {
      HeatLevel l = e.level.update(isNew, input->value, input->warmAt, input->hotAt);
      x = StripBar{b.fill, StripHeat::inBand(heatOfLoad(b.fill), l), l, false};
    }
    std::optional<HeatLevel> level;
    if (x) level = x->level;
    return e.slot.update(x, level, isNew).value_or(StripBar::empty());
  }
};

// Temperatures are checked against the number slots because only temperatures drawn as numbers use
// that map. Without this, an item taken off and put back would resume from old samples and levels.
void prune(SteadyMachine& machine, const MenuBarStripModel& model) {
  std::set<MenuBarItem> numbers, bars;
  bool hasCores = false;
  for (const StripSlot& slot : model.slots) {
    if (slot.reading()) numbers.insert(slot.item);
    if (slot.bar()) bars.insert(slot.item);
    if (slot.cores()) hasCores = true;
  }
  std::erase_if(machine.temperatures, [&](const auto& kv) { return !numbers.contains(kv.first); });
  std::erase_if(machine.numbers, [&](const auto& kv) { return !numbers.contains(kv.first); });
  std::erase_if(machine.bars, [&](const auto& kv) { return !bars.contains(kv.first); });
  if (!hasCores) {
    machine.coreBars.clear();
    machine.coreCounts.clear();
  }
}

}  // namespace

HeatLevel SteadyLevel::update(bool isNewSample, double value, double warmAt, double hotAt) {
  const HeatLevel raw = value >= hotAt ? HeatLevel::hot : value >= warmAt ? HeatLevel::warm : HeatLevel::calm;
  // Relies on levels being ordered calm, warm, hot. Reaching the held level again also clears the
  // count, so the two lower samples must follow one another.
  if (!held || raw >= *held) {
    held = raw;
    samplesBelow = 0;
    return raw;
  }
  HeatLevel margin = HeatLevel::calm;
  if (*held == HeatLevel::hot) {
    // With thresholds 70 and 90, from hot: 89 stays hot for now, 88 drops to warm, 69 also gives
    // warm since it is above 68, and 68 falls straight to calm.
    margin = value > hotAt - kMargin ? HeatLevel::hot : value > warmAt - kMargin ? HeatLevel::warm : HeatLevel::calm;
  } else {
    margin = value > warmAt - kMargin ? HeatLevel::warm : HeatLevel::calm;
  }
  if (margin != *held) {
    held = margin;
    samplesBelow = 0;
    return margin;
  }
  if (isNewSample) ++samplesBelow;
  if (samplesBelow < 2) return *held;
  held = raw;
  samplesBelow = 0;
  return raw;
}

MenuBarStripModel MenuBarStripSteadier::strip(const MachineBoard& board, const MenuBarLayout& layout, MenuBarLabels labels) {
  const MachineEntry* entry = board.entry(MachineID::thisMac());
  MenuBarStripModel model = MenuBarStripModel::make(entry, layout, labels, false);
  // The lines below dereference entry and its snapshot unchecked, so a live model has to mean that
  // both exist. Dropping the state here keeps values from before an outage out of the first live
  // strip.
  if (!model.isLive) {
    machine_ = SteadyMachine{};
    return model;
  }
  const MetricsSnapshot& snapshot = *entry->snapshot;
  Steadying s{machine_, snapshot, entry->info.chip, machine_.clock.advance(snapshot.timestamp)};
  prune(machine_, model);
  for (StripSlot& slot : model.slots) {
    if (const StripReading* m = slot.reading()) {
      const bool isTemperature = slot.item == MenuBarItem::cpuTemp || slot.item == MenuBarItem::gpuTemp;
      slot.value = isTemperature ? s.temperature(slot.item) : s.number(slot.item, *m);
    } else if (const StripBar* b = slot.bar()) {
      slot.value = s.bar(slot.item, *b);
    } else if (const StripCores* c = slot.cores()) {
      slot.value = s.cores(*c);
    }
  }
  return model;
}

}  // namespace vorbel
