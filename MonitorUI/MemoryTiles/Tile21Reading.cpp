/*
 * Reduces a machine entry to what the memory tiles show, then to a reading of style, percent and
 * used text. An entry is first narrowed to a MemoryTileMachine, from which the reading is built.
 * Current and historical levels both end in pressureStyle, so a level has the same colour and word
 * in either.
 */
#include "MonitorUI/MemoryTiles/Tile21Reading.h"

#include "ZidedezUzar/History/HistoryLevel.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {

HeatLevel heatOf(MemoryPressureLevel level) {
  switch (level) {
    case MemoryPressureLevel::normal: return HeatLevel::calm;
    case MemoryPressureLevel::warn: return HeatLevel::warm;
    case MemoryPressureLevel::critical: return HeatLevel::hot;
  }
  return HeatLevel::calm;
}

std::string wordOf(MemoryPressureLevel level) {
  switch (level) {
    case MemoryPressureLevel::normal: return "Normal";
    case MemoryPressureLevel::warn: return "Tight";
    case MemoryPressureLevel::critical: return "Critical";
  }
  return {};
}

// Maps a fraction to a percent: 0.42 gives 42 and 1.3 gives 100. A value that is not finite, or
// beyond 1e12 in size, counts as no reading instead of being clamped.
std::optional<double> percentOf(std::optional<double> pressure) {
  if (!pressure || !std::isfinite(*pressure) || std::abs(*pressure) > 1e12) return std::nullopt;
  return std::clamp(*pressure, 0.0, 1.0) * 100;
}

}  // namespace

MemoryTileMachine MemoryTileMachine::of(const std::optional<MachineEntry>& entry) {
  if (!entry) return {};
  return {LiveChartMachine::of(entry), entry->status == MachineStatus::live && entry->snapshot, entry->isOffline(),
          entry->snapshot ? entry->snapshot->memory : std::nullopt};
}

// Machines made here compare equal while the fields kept do, so whatever a reading comes to need
// must be copied below too, or a change in it goes unnoticed.
MemoryTileMachine MemoryTileMachine::still(const MachineEntry& entry) {
  MemoryTileMachine machine{LiveChartMachine::still(entry), entry.status == MachineStatus::live && entry.snapshot,
                            entry.isOffline(), std::nullopt};
  // Of memory, what a reading reads: a new cached or compressed figure changes none.
  if (entry.snapshot && entry.snapshot->memory) {
    const MemoryStats& m = *entry.snapshot->memory;
    machine.memory = MemoryStats{.pressureLevel = m.pressureLevel, .pressure = m.pressure, .totalBytes = m.totalBytes,
                                 .usedBytes = m.usedBytes};
  }
  return machine;
}

Tile21Reading::Tile21Reading(const std::optional<MachineEntry>& entry, ColorScheme scheme)
    : Tile21Reading(MemoryTileMachine::of(entry), scheme) {}

// Starts as "no reading" and fills in only what is known. Offline is tested before memory, so
// figures left in a snapshot do not show for an offline machine. Level and pressure are
// independent: a sample may give a style and still no percent.
Tile21Reading::Tile21Reading(const MemoryTileMachine& machine, ColorScheme scheme)
    : style(StateStyle::noReading(scheme)), usedText(StatFormat::missing) {
  if (!machine.chart.shown) return;
  if (machine.offline) {
    style = StateStyle::offline(scheme);
    return;
  }
  if (!machine.memory) return;
  const MemoryStats& m = *machine.memory;
  style = pressureStyle(m.pressureLevel, scheme);
  usedText = usedTextFor(m.usedBytes, m.totalBytes);
  percent = percentOf(m.pressure);
}

// Rounds to a whole number: 41.6 at the normal level reads "Memory pressure 42 percent, Normal".
std::string Tile21Reading::accessibilityText() const {
  std::string text = "Memory pressure ";
  text += percent ? std::to_string(static_cast<long long>(std::round(*percent))) + " percent" : "no reading";
  return text + ", " + style.word.value_or(std::string(StatFormat::missing));
}

// One missing figure makes the whole text missing, never half a sentence.
std::string Tile21Reading::usedTextFor(std::uint64_t used, std::uint64_t total) {
  const StatText u = StatFormat::memoryText(used);
  const StatText t = StatFormat::memoryText(total);
  if (u.isMissing() || t.isMissing()) return std::string(StatFormat::missing);
  return u.number + " of " + t.number + " " + t.unit + " used";
}

// The colours come from the heat level; the word and the drawing flags are then overwritten with
// this tile's own.
StateStyle Tile21Reading::pressureStyle(std::optional<MemoryPressureLevel> level, ColorScheme scheme) {
  if (!level) return StateStyle::noReading(scheme);
  StateStyle s = StateStyle::of(heatOf(*level), scheme);
  s.word = wordOf(*level);
  s.namesCause = false;
  s.shortWord = std::nullopt;
  s.isHollow = false;
  s.drawsShape = true;
  return s;
}

// Converts the stored number back to a level first; if that yields none, pressureStyle falls back
// to "no reading".
StateStyle Tile21Reading::historyStyle(std::optional<double> historyLevel, ColorScheme scheme) {
  if (!historyLevel) return StateStyle::noReading(scheme);
  return pressureStyle(memoryPressureLevelFromHistoryLevel(*historyLevel), scheme);
}

}  // namespace vorbel
