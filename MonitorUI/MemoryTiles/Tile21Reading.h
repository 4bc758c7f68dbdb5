#pragma once
// The memory-pressure pieces the band, the gauge and the memory timeline share: one machine's
// current pressure as a percent, its look and its used-memory text, and the looks of the
// pressure levels ("Normal", "Tight", "Critical"), live or read back from the history.
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Theme/StateStyle.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Snapshot/MemoryPressureLevel.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vorbel {

// Of a machine, what the memory tiles show. The detail window builds its tiles again with every
// sample and compares them with the ones before: they keep this, not the whole entry with its
// process lists.
struct MemoryTileMachine {
  LiveChartMachine chart;  // whether there is a machine, and its newest sample's time while live
  bool live = false;       // live, with a sample
  bool offline = false;
  std::optional<MemoryStats> memory;

  static MemoryTileMachine of(const std::optional<MachineEntry>& entry);
  // The same without the sample's time (LiveChartMachine::still) and with only the memory
  // figures a reading reads, for a tile that shows only the newest reading.
  static MemoryTileMachine still(const MachineEntry& entry);
  bool operator==(const MemoryTileMachine&) const = default;
};

struct Tile21Reading {
  std::optional<double> percent;  // 0 to 100; none without a usable reading
  StateStyle style;
  std::string usedText;  // "5.2 of 16 GB used", or the missing text

  Tile21Reading(const std::optional<MachineEntry>& entry, ColorScheme scheme);
  Tile21Reading(const MemoryTileMachine& machine, ColorScheme scheme);
  Tile21Reading(std::optional<double> percent, StateStyle style, std::string usedText)
      : percent(percent), style(std::move(style)), usedText(std::move(usedText)) {}

  // "Memory pressure 42 percent, Normal"; "Memory pressure no reading, Offline".
  std::string accessibilityText() const;

  static std::string usedTextFor(std::uint64_t used, std::uint64_t total);
  // A level's look; the no-reading look without one.
  static StateStyle pressureStyle(std::optional<MemoryPressureLevel> level, ColorScheme scheme);
  // The look of a value of the history's pressure-level series.
  static StateStyle historyStyle(std::optional<double> historyLevel, ColorScheme scheme);

  bool operator==(const Tile21Reading&) const = default;
};

// The guide levels of the band and the gauge, in percent.
inline constexpr double tile21GuideLevels[] = {50, 80};

}  // namespace vorbel
