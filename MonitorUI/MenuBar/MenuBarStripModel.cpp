/*
 * Turns a machine entry and a menu-bar layout into the slots of the strip. Each shown entry that
 * is available becomes a live slot, or a placeholder of the same form when there is no live
 * snapshot, so the strip keeps its outline while it waits. Heat is held inside the band of its
 * level, and fills are rounded to coarse steps, so a small change in a reading can leave the model
 * equal to the one before.
 */
#include "MonitorUI/MenuBar/MenuBarStripModel.h"

#include "MonitorUI/Charts/CoreGroups.h"
#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/Board/MachineInfo.h"

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {

using Rule = MenuBarItemHeatRule;

// Present, finite and at most 1e12 in magnitude.
std::optional<double> usable(std::optional<double> value) {
  if (!value || !std::isfinite(*value) || std::fabs(*value) > 1e12) return std::nullopt;
  return value;
}

// Bars move in fourteenths.
double barFill(std::optional<double> fraction) {
  // A fraction of 0.53 gives 7.42 and rounds to 7/14, the same fill as 0.5. Zero or less is an
  // empty fill, and anything above 1 a full one.
  if (!fraction || *fraction <= 0) return 0;
  return std::round(std::min(*fraction, 1.0) * 14) / 14;
}

// The rules whose bar needs both a level and a fraction. Memory pressure is not among them,
// because stripBar draws its bar even without a level.
bool carriesLevel(Rule rule) {
  return rule == Rule::load || rule == Rule::cpuTemperature || rule == Rule::gpuTemperature || rule == Rule::gpuThrottle ||
         rule == Rule::powerShare || rule == Rule::gpuMemoryShare;
}

std::optional<double> numberHeat(const StatReading& r, Rule rule, const ChipProfile& chip) {
  switch (rule) {
    case Rule::load:
      if (!r.value) return std::nullopt;
      return heatOfLoad(*r.value);
    case Rule::cpuTemperature:
    case Rule::gpuTemperature: {
      if (!r.value) return std::nullopt;
      // The dereference relies on both temperature rules having thresholds. Without a level the
      // heat stays unclamped.
      double h = heatOfTemperature(*r.value, *temperatureThresholds(rule, chip));
      return r.level ? StripHeat::inBand(h, *r.level) : h;
    }
    case Rule::powerShare: {
      auto limit = packageLimit(chip);
      if (!r.value || !r.level || !limit) return std::nullopt;
      // A value of 30 against a limit of 60 is a load of 0.5; a value above the limit counts as 1.
      return StripHeat::inBand(heatOfLoad(std::min(*r.value / *limit, 1.0)), *r.level);
    }
    case Rule::memoryPressure:
    case Rule::gpuThrottle:
    case Rule::gpuMemoryShare:
      if (!r.level) return std::nullopt;
      return StripHeat::ofLevel(*r.level);
    case Rule::plain: return std::nullopt;
  }
  return std::nullopt;
}

// Tests everyCore before the form, as liveSlot does, so an item has the same kind of slot before
// and after it goes live.
StripSlot placeholderSlot(const MenuBarEntry& entry, const ChipProfile& chip) {
  if (entry.item == MenuBarItem::everyCore) return {entry.item, placeholderCores(chip)};
  if (entry.form == MenuBarForm::bar) return {entry.item, StripBar::empty()};
  return {entry.item, StripReading::missing()};
}

StripCores liveCores(const MetricsSnapshot& snapshot, const ChipProfile& chip) {
  if (!snapshot.cpu || snapshot.cpu->cores.empty()) return placeholderCores(chip);
  StripCores cores;
  for (const auto& [type, group] : coreGroups(snapshot.cpu->cores)) {
    std::vector<StripBar> bars;
    for (const CoreStats& core : group) bars.push_back(stripCoreBar(core.load, chip));
    cores.groups.push_back(std::move(bars));
  }
  return cores;
}

std::optional<StripSlot> liveSlot(const MenuBarEntry& entry, const MetricsSnapshot& snapshot, const ChipProfile& chip,
                                  bool keepsEveryItem) {
  const MenuBarItem item = entry.item;
  if (item == MenuBarItem::everyCore) return StripSlot{item, liveCores(snapshot, chip)};
  // The speed is the one item that loses its slot when it has no usable value; the others stay and
  // show as missing or empty.
  if (item == MenuBarItem::tokensPerSecond && !usable(value(item, snapshot))) {
    if (!keepsEveryItem) return std::nullopt;
    return placeholderSlot(entry, chip);
  }
  StatReading r = reading(item, snapshot, chip);
  if (entry.form == MenuBarForm::number) return StripSlot{item, StripReading::from(r, heatRule(item), chip)};
  return StripSlot{item, stripBar(item, r, barFraction(item, snapshot, chip))};
}

}  // namespace

double StripHeat::inBand(double heat, HeatLevel level) {
  constexpr double belowWarm = 0.5499999999999999;
  constexpr double belowHot = 0.7999999999999999;
  switch (level) {
    case HeatLevel::calm: return std::min(heat, belowWarm);
    case HeatLevel::warm: return std::min(std::max(heat, HeatBand::calmCeiling), belowHot);
    case HeatLevel::hot: return std::max(heat, HeatBand::warmCeiling);
  }
  return heat;
}

double StripHeat::ofLevel(HeatLevel level) {
  switch (level) {
    case HeatLevel::calm: return 0.45;
    case HeatLevel::warm: return 0.68;
    case HeatLevel::hot: return 0.92;
  }
  return 0.45;
}

const StripReading& StripReading::missing() {
  static const StripReading shared{StatText::missing(), std::nullopt, std::nullopt};
  return shared;
}

StripReading StripReading::from(const StatReading& r, MenuBarItemHeatRule rule, const ChipProfile& chip) {
  // Missing text overrides value and level, so all missing readings compare equal.
  if (r.text.isMissing()) return missing();
  return {r.text, numberHeat(r, rule, chip), r.level};
}

StripBar stripBar(MenuBarItem item, const StatReading& r, std::optional<double> fraction) {
  if (!r.value) return StripBar::empty();
  const std::optional<double> f = usable(fraction);
  const double fill = barFill(f);
  const Rule rule = heatRule(item);
  if (carriesLevel(rule)) {
    if (!r.level || !f) return StripBar::empty();
    double heat = 0;
    switch (rule) {
      case Rule::load:
      // Heat comes from the rounded fill, so colour and length step together: a load of 0.62 fills
      // 9/14, and its heat is that of 0.643.
      case Rule::powerShare: heat = StripHeat::inBand(heatOfLoad(fill), *r.level); break;
      case Rule::cpuTemperature:
      // For temperatures the fill already serves as the heat position, so it is only clamped to
      // the band.
      case Rule::gpuTemperature: heat = StripHeat::inBand(fill, *r.level); break;
      default: heat = StripHeat::ofLevel(*r.level); break;
    }
    return {fill, heat, r.level, false};
  }
  // Without a usable fraction this bar has a fill of 0 but still carries its level and the heat
  // that goes with it.
  if (rule == Rule::memoryPressure) {
    std::optional<double> heat;
    if (r.level) heat = StripHeat::ofLevel(*r.level);
    return {fill, heat, r.level, false};
  }
  if (!f) return StripBar::empty();
  // A reading of zero is still marked neutral, which keeps it distinct from the empty bar of a
  // missing reading.
  return {fill, std::nullopt, std::nullopt, true};
}

// A load of 0.4 is 1.6 quarters, rounds to 2 and fills 0.5. A load of 0.1 rounds to a fill of 0
// but keeps its level and heat, so isEmpty() is false for it.
StripBar stripCoreBar(double load, const ChipProfile& chip) {
  StatReading r = StatReading::make(StatKind::coreLoads, load, chip);
  if (!r.value || !usable(load) || !r.level) return StripBar::empty();
  // Core bars move in quarters.
  const double fill = load <= 0 ? 0 : std::round(std::min(load, 1.0) * 4) * 0.25;
  return {fill, StripHeat::inBand(heatOfLoad(fill), *r.level), r.level, false};
}

StripCores placeholderCores(const ChipProfile& chip) {
  StripCores cores;
  for (const auto& [type, count] : coreTypeCounts(chip)) {
    cores.groups.emplace_back(static_cast<std::size_t>(count), StripBar::empty());
  }
  return cores;
}

// Leaves the readings out, so a slot whose values change keeps an equal shape. The number of cores
// in each group does count.
StripSlot::Shape StripSlot::shape() const {
  Shape s{item, form(), {}};
  if (const StripCores* c = cores()) {
    for (const auto& group : c->groups) s.coreCounts.push_back(static_cast<int>(group.size()));
  }
  return s;
}

MenuBarStripModel MenuBarStripModel::make(const MachineEntry* machine, const MenuBarLayout& layout, MenuBarLabels labels,
                                          bool keepsEveryItem) {
  const std::vector<MenuBarEntry> shown = layout.shown();
  MenuBarStripModel model;
  // One bar in the layout gives the whole strip the bars look. This is decided before any item is
  // skipped, so a slot that comes and goes does not change the look.
  const bool anyBar = std::any_of(shown.begin(), shown.end(), [](const MenuBarEntry& e) { return e.form == MenuBarForm::bar; });
  model.look = anyBar ? MenuBarStyle::bars : MenuBarStyle::numbers;
  model.showsIcons = labels == MenuBarLabels::icons;
  model.showsWords = labels == MenuBarLabels::words;
  const ChipProfile& chip = machine ? machine->info.chip : MachineInfo::placeholder().chip;
  // A snapshot held by a machine that is not live is ignored. The pointer refers into the machine
  // entry and is used only during this call.
  const MetricsSnapshot* live =
      machine && machine->status == MachineStatus::live && machine->snapshot ? &*machine->snapshot : nullptr;
  model.isLive = live != nullptr;

  for (const MenuBarEntry& entry : shown) {
    if (!isAvailable(entry.item, chip, live)) continue;
    if (live) {
      if (auto slot = liveSlot(entry, *live, chip, keepsEveryItem)) model.slots.push_back(std::move(*slot));
    } else if (entry.item != MenuBarItem::tokensPerSecond || keepsEveryItem) {
      model.slots.push_back(placeholderSlot(entry, chip));
    }
  }
  return model;
}

MenuBarStripModel MenuBarStripModel::make(const MachineBoard& board, const MenuBarLayout& layout, MenuBarLabels labels) {
  return make(board.entry(MachineID::thisMac()), layout, labels, false);
}

MenuBarStripModel::Layout MenuBarStripModel::layout() const {
  Layout l{look, {}, showsIcons, showsWords};
  for (const StripSlot& slot : slots) l.slots.push_back(slot.shape());
  return l;
}

}  // namespace vorbel
