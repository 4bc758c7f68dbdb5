#pragma once
// The CPU die temperature of the last two hours against the same wall-clock two hours of the
// day before: today as a heat-coloured line over a faint area, yesterday as a dashed ghost,
// guides at the warm and hot thresholds, and the current temperature with its change against
// yesterday beside the plot. Yesterday is matched by the clock on the wall, in the user's time
// zone, so across a daylight-saving change 14:05 still meets 14:05.
#include "MonitorUI/Charts/ChartHoverReadout.h"
#include "MonitorUI/Charts/ChartPath.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Charts/LiveNowDotMark.h"
#include "Platform/Base/WallTime.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/HeatThresholds.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/History/MinuteSample.h"
#include "ZidedezUzar/History/TimedValue.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorbel {

class HistoryStore;

struct Tile04GhostLineModel {
  static constexpr int slotCount = 121;  // 120 finished minutes and the running one

  struct Guide {
    double temperatureF = 0;
    std::string label;
    bool operator==(const Guide&) const = default;
  };
  // The change against yesterday: no data from yesterday at all, nothing to say (no current
  // value or none yesterday at this minute), or a change in whole display degrees.
  struct Delta {
    enum class Kind { noYesterdayData, nothing, change };
    Kind kind = Kind::nothing;
    int degrees = 0;
    bool operator==(const Delta&) const = default;
  };

  std::vector<std::optional<double>> today;      // °F per slot; slot 120 is the newest live sample
  std::vector<std::optional<double>> yesterday;  // the same wall-clock minutes one day earlier
  WallTime axisStart;
  std::string timeZone;  // the calendar's zone, for yesterday's clock and the labels

  Tile04GhostLineModel(const std::vector<MinuteSample>& today, const std::vector<MinuteSample>& yesterday,
                       const std::vector<TimedValue>& newest, std::string_view timeZone);

  static std::vector<std::optional<double>> alignedYesterday(const std::vector<MinuteSample>& samples, WallTime axisStart,
                                                             std::string_view timeZone);
  // Down from the top of a canvas H high: 90 °F 10 above the bottom, 225 °F and more 14 below the top.
  static double y(double temperatureF, double height);
  // Slot i at w / (n − 1) × i; the newest on the right edge.
  static ChartPoints points(const std::vector<std::optional<double>>& slots, double width, double height);
  static std::vector<Guide> guides(const HeatThresholds& thresholds, TemperatureUnit unit);

  std::optional<double> latest() const { return today.empty() ? std::nullopt : today.back(); }
  Delta delta(std::optional<double> nowF, TemperatureUnit unit) const;
  std::optional<ChartHoverReadout> readout(int index, TemperatureUnit unit) const;
  std::vector<std::string> timeLabels(std::string_view locale, std::string_view calendar) const;
  std::string spokenValue(const std::optional<HeatThresholds>& thresholds, bool hasEntry, TemperatureUnit unit) const;
  std::optional<LiveNowDotMark> nowMark(double width, double height, Color color) const;

  bool operator==(const Tile04GhostLineModel&) const = default;
};

// Of the machine it keeps only what it shows, not the whole entry with its process lists: the
// detail window builds it again with every sample and compares it with the one before.
struct Tile04GhostLine {
  LiveChartMachine machine;                 // its newest sample reads the history again
  std::optional<HeatThresholds> thresholds;  // the chip's, exactly when there is a machine
  bool readsLive = false;                    // a live machine with a snapshot
  std::optional<double> snapshotDieF;        // that snapshot's CPU die temperature, when sane
  bool temperatureUnreported = false;        // the machine has no temperature sensor
  std::shared_ptr<const HistoryStore> history;

  Tile04GhostLine(const std::optional<MachineEntry>& entry, std::shared_ptr<const HistoryStore> history);

  // The temperature the right column shows: the newest slot, else the live snapshot's; none
  // without a live machine.
  std::optional<double> currentTemperature(std::optional<double> latest) const;
  // "+3°F", "+0°F", "−2°C" (a true minus sign).
  static std::string deltaText(int degrees, TemperatureUnit unit);
  // ", warm" or ", hot"; nothing when calm.
  static std::string levelSuffix(HeatLevel level);

  View body(BodyContext& cx) const;
  bool operator==(const Tile04GhostLine&) const = default;
};

}  // namespace vorbel
