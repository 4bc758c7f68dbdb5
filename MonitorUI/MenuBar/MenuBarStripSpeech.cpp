// The strip's spoken label and tooltip: the status item carries them, since the strip view
// itself is hidden from assistive technologies.
#include "MonitorUI/Charts/CoreGroups.h"
#include "MonitorUI/MenuBar/MenuBarItemLook.h"
#include "MonitorUI/MenuBar/MenuBarStripModel.h"
#include "Platform/Base/TextTransform.h"
#include "ZidedezUzar/Board/MachineInfo.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <cmath>

#include <fmt/format.h>

namespace vorbel {
namespace {

using Item = MenuBarItem;

constexpr std::string_view kNoReading = "no reading";

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  return fmt::format("{}", fmt::join(parts, separator));
}

std::string unitWords(Item item, const StatText& text) {
  // Must come before the showsPercent test, which also holds for the GPU clock and would shorten
  // the phrase to "percent".
  if (item == Item::gpuClock) return "percent of top speed";
  if (showsPercent(item)) return "percent";
  switch (item) {
    case Item::cpuTemp:
    // The unit in the text picks the word, because the number was formatted for that unit.
    case Item::gpuTemp: return text.unit == "\u00B0C" ? "degrees Celsius" : "degrees Fahrenheit";
    case Item::swap:
    case Item::gpuMemory:
    case Item::aiMemory: return "gigabytes";
    case Item::power:
    case Item::batteryPower: return "watts";
    case Item::fans: return "revolutions per minute";
    case Item::networkDown:
    case Item::networkUp:
    case Item::swapActivity:
    case Item::diskRead:
    case Item::diskWrite: return text.unit == "MB/s" ? "megabytes per second" : "kilobytes per second";
    case Item::modelsLoaded: return "";
    case Item::tokensPerSecond: return "tokens per second";
    default: return "";
  }
}

std::string coreTypeWord(CoreType type) {
  switch (type) {
    case CoreType::superCore: return "super";
    case CoreType::performanceCore: return "performance";
    case CoreType::efficiencyCore: return "efficiency";
    case CoreType::general: return "";
  }
  return "";
}

// Says the unit once per group, as in "performance cores 40 35 percent and efficiency cores 10 12
// percent". A core without a figure is spoken as "no reading" in its place, so the order of the
// others still tells which core is which. Cores of the general type get no group name.
std::string spokenCores(const MetricsSnapshot& snapshot, const ChipProfile& chip) {
  if (!snapshot.cpu || snapshot.cpu->cores.empty()) return std::string(kNoReading);
  std::vector<std::string> groups;
  for (const auto& [type, cores] : coreGroups(snapshot.cpu->cores)) {
    std::string text = type == CoreType::general ? "" : coreTypeWord(type) + " cores ";
    std::vector<std::string> figures;
    for (const CoreStats& core : cores) {
      StatReading r = StatReading::make(StatKind::coreLoads, core.load, chip);
      figures.push_back(r.text.isMissing() ? std::string(kNoReading) : r.text.number);
    }
    groups.push_back(text + joined(figures, " ") + " percent");
  }
  return joined(groups, " and ");
}

// Puts together number, unit and level, as in "62 degrees Celsius, warm". Items without unit words
// add nothing after the number.
std::string spokenValue(Item item, const MetricsSnapshot& snapshot, const ChipProfile& chip) {
  if (item == Item::everyCore) return spokenCores(snapshot, chip);
  StatReading r = reading(item, snapshot, chip);
  if (r.text.isMissing()) return std::string(kNoReading);
  std::string out = r.text.number;
  if (std::string words = unitWords(item, r.text); !words.empty()) out += " " + words;
  // The GPU clock returns early, so its level is not spoken; a slowdown from low power mode or
  // heat is named instead.
  if (item == Item::gpuClock) {
    auto slowdown = snapshot.gpuSlowdown();
    if (slowdown == ClockSlowdown::lowPowerMode || slowdown == ClockSlowdown::heat) out += " and " + spokenPhrase(*slowdown);
    return out;
  }
  if (r.level) {
    // Indexed by the raw value of the level, so the words must keep the order of HeatLevel, and a
    // further level would need its own word here.
    static const std::array<std::string_view, 3> levelWords{"Calm", "Warm", "Hot"};
    std::string_view word =
        item == Item::memoryPressure ? memoryWord(*r.level) : levelWords[static_cast<std::size_t>(rawValue(*r.level))];
    out += ", " + asciiLowercased(word);
  }
  return out;
}

// The same limits as usable() in the strip model, so the spoken label leaves the speed out
// whenever this Mac's strip drops its slot.
bool hasUsableSpeed(const MetricsSnapshot& snapshot) {
  auto v = value(Item::tokensPerSecond, snapshot);
  return v && std::isfinite(*v) && std::fabs(*v) <= 1e12;
}

}  // namespace

std::string MenuBarStripModel::accessibilityLabel(const MachineBoard& board, const MenuBarLayout& layout) {
  const std::vector<MenuBarEntry> shown = layout.shown();
  if (shown.empty()) return "Vorbel";
  const MachineEntry* entry = board.entry(MachineID::thisMac());
  // A live entry that has no snapshot yet is spoken as waiting, and so is a Mac with no entry,
  // under the placeholder name. The local variable `name` hides the function name() only inside
  // this block; the loop below calls the function.
  if (!entry || entry->status != MachineStatus::live || !entry->snapshot) {
    const std::string& name = entry ? entry->info.name : MachineInfo::placeholder().name;
    const bool offline = entry && entry->status == MachineStatus::offline;
    return name + (offline ? " offline" : " waiting");
  }
  const MetricsSnapshot& snapshot = *entry->snapshot;
  const ChipProfile& chip = entry->info.chip;
  std::vector<std::string> parts;
  for (const MenuBarEntry& e : shown) {
    // Skips the same items as make() does for this Mac, in the same layout order, so the label
    // matches what the strip shows.
    if (!isAvailable(e.item, chip, &snapshot)) continue;
    if (e.item == Item::tokensPerSecond && !hasUsableSpeed(snapshot)) continue;
    parts.push_back(name(e.item).spoken() + " " + spokenValue(e.item, snapshot, chip));
  }
  return joined(parts, ", ");
}

std::string MenuBarStripModel::tooltip(const MachineBoard& board, const MenuBarLayout& layout) {
  const MachineEntry* entry = board.entry(MachineID::thisMac());
  std::vector<std::string> names;
  for (const MenuBarEntry& e : layout.shown()) {
    // Availability is judged from the chip without a snapshot, so the names are there while the
    // Mac is offline or waiting. With no entry at all nothing is filtered, and a speed without a
    // reading is still listed.
    if (entry && !isAvailable(e.item, entry->info.chip)) continue;
    names.push_back(name(e.item).full());
  }
  return names.empty() ? "Vorbel" : joined(names, ", ");
}

}  // namespace vorbel
