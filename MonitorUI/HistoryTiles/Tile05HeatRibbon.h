#pragma once
// The CPU temperature of the last 24 hours as a ribbon of 144 ten-minute cells of local time,
// each holding its hottest minute, coloured and sized by heat; ticks at 6 PM, 6 AM and noon,
// and a key from cool to the chip's hot temperature.
#include "MonitorUI/Charts/ChartHoverReadout.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "Platform/Base/WallTime.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/HeatThresholds.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/History/MinuteSample.h"
#include "ZidedezUzar/History/TimedValue.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorbel {

class HistoryStore;

struct Tile05HeatRibbonModel {
  static constexpr int cellCount = 144;
  static constexpr int cellSeconds = 600;

  struct Tick {
    std::string label;
    double fraction = 0;  // along the ribbon
    bool operator==(const Tick&) const = default;
  };
  struct Cell {
    double heat = 0;
    double height = 0;  // on the design ribbon height of 44
    bool operator==(const Cell&) const = default;
  };

  std::vector<std::optional<double>> temperatures;  // hottest minute mean per cell, °F, oldest first
  WallTime start;                                   // start of the first cell
  double newestElapsed = 0;                         // how much of the newest cell has passed, 0...1
  std::vector<Tick> ticks;
  HeatThresholds limits;

  // None without any second or minute to date it from.
  static std::optional<Tile05HeatRibbonModel> build(const std::vector<MinuteSample>& minutes,
                                                    const std::vector<TimedValue>& seconds, std::string_view timeZone,
                                                    HeatThresholds limits);
  // 6 PM, 6 AM and noon within the 24 hours from `start`, by fraction.
  static std::vector<Tick> ticksFrom(WallTime start, std::string_view timeZone);

  // One per temperature; none where it is missing.
  std::vector<std::optional<Cell>> cells() const;
  std::optional<double> hottest() const;
  std::optional<ChartHoverReadout> readout(int index) const;

  bool operator==(const Tile05HeatRibbonModel&) const = default;
};

// Of the machine it keeps only what it shows, not the whole entry with its process lists: the
// detail window builds it again with every sample and compares it with the one before.
struct Tile05HeatRibbon {
  LiveChartMachine machine;                  // its newest sample reads the history again
  std::optional<HeatThresholds> thresholds;  // the chip's, exactly when there is a machine
  bool temperatureUnreported = false;        // the machine has no temperature sensor
  std::shared_ptr<const HistoryStore> history;

  Tile05HeatRibbon(const std::optional<MachineEntry>& entry, std::shared_ptr<const HistoryStore> history);

  View body(BodyContext& cx) const;
  bool operator==(const Tile05HeatRibbon&) const = default;
};

}  // namespace vorbel
