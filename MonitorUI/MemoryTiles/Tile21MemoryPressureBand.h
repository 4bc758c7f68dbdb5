#pragma once
// The memory pressure tile of the detail window: over the window's history range, the
// pressure as a band coloured by the worst level of each stretch, on a plate with dashed
// guides at 50 % and 80 %, beside the current pressure and its level word. In the five-minute
// range the band slides once a second and a live dot rides its newest point.
#include "MonitorUI/Charts/ChartHoverReadout.h"
#include "MonitorUI/Charts/LiveNowDotMark.h"
#include "MonitorUI/DetailWindow/HistoryRange.h"
#include "MonitorUI/MemoryTiles/Tile21Reading.h"
#include "Platform/ViewKit/Canvas.h"

#include <memory>
#include <optional>
#include <vector>

namespace vorbel {

class HistoryStore;

struct Tile21BandSeries {
  HistoryRange range = HistoryRange::fiveMinutes;
  std::vector<std::optional<double>> values;  // pressure fractions, oldest first
  std::vector<StateStyle> styles;
  std::vector<WallTime> times;
  bool operator==(const Tile21BandSeries&) const = default;
};

struct Tile21MemoryPressureBand {
  MemoryTileMachine machine;
  std::shared_ptr<const HistoryStore> history;

  Tile21MemoryPressureBand(const std::optional<MachineEntry>& entry, std::shared_ptr<const HistoryStore> history)
      : machine(MemoryTileMachine::of(entry)), history(std::move(history)) {}

  // The two series aligned at their newest ends.
  static Tile21BandSeries series(const std::vector<TimedValue>& pressure, const std::vector<TimedValue>& levels,
                                 HistoryRange range, ColorScheme scheme);
  // The moving dot's mark at the newest value, for an overlay of `size`.
  static std::optional<LiveNowDotMark> nowMark(const std::vector<std::optional<double>>& values,
                                               const std::vector<StateStyle>& styles, Size size, ColorScheme scheme);
  // The plate, its time lines and the dashed guides, behind the band.
  static void drawPlate(int labelCount, GraphicsContext& context, Size size);
  // The guides' labels, in front of the band so that high pressure never covers them.
  static void drawGuideLabels(GraphicsContext& context, Size size);
  static std::optional<ChartHoverReadout> hoverReadout(int index, const std::optional<Tile21BandSeries>& series);

  View body(BodyContext& cx) const;
  bool operator==(const Tile21MemoryPressureBand&) const = default;
};

}  // namespace vorbel
