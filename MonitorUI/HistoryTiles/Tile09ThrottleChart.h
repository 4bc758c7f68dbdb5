#pragma once
// The throttle spotters of the CPU and the GPU: for the last five minutes a clock plate (the
// part's clock against its full speed) over a temperature plate, every slowdown span hatched
// on both, moving live once a second, with a readout column at the right.
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/HistoryTiles/Tile09ThrottleModel.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineEntry.h"

#include <memory>
#include <optional>

namespace vorbel {

class HistoryStore;

// The 28 heat colours of the temperature plate, 90 to 230 °F against the model's thresholds;
// all the secondary text colour without thresholds.
struct Tile09TempRamp {
  std::vector<Color> colors;
  Tile09TempRamp(const Tile09ThrottleModel& model, const Theme::Colors& theme);
  bool operator==(const Tile09TempRamp&) const = default;
};

namespace Tile09PlateScale {
// Heights grow downwards; the clock plate keeps 10 free at top and bottom, the temperature
// plate 8 and a fixed 90...230 °F scale.
double clockY(double ghz, std::pair<double, double> range, double height);
double tempY(double fahrenheit, double height);
}  // namespace Tile09PlateScale

// Of the machine it keeps only what it shows (whether there is one, its newest sample's time
// while live, its chip, the live reading of its part), not the whole entry with its process
// lists: the detail window builds it again with every sample and compares it with the one before.
struct Tile09ThrottleChart {
  Tile09ThrottlePart part = Tile09ThrottlePart::cpu;
  LiveChartMachine machine;
  std::optional<ChipProfile> chip;
  Tile09LiveReading reading;
  std::shared_ptr<const HistoryStore> history;

  Tile09ThrottleChart(Tile09ThrottlePart part, const std::optional<MachineEntry>& entry,
                      std::shared_ptr<const HistoryStore> history);

  View body(BodyContext& cx) const;
  bool operator==(const Tile09ThrottleChart&) const = default;
};

struct Tile09ThrottleSpotter {
  Tile09ThrottleChart chart;
  Tile09ThrottleSpotter(const std::optional<MachineEntry>& entry, std::shared_ptr<const HistoryStore> history)
      : chart(Tile09ThrottlePart::cpu, entry, std::move(history)) {}
  View body() const { return chart; }
  bool operator==(const Tile09ThrottleSpotter&) const = default;
};

}  // namespace vorbel
