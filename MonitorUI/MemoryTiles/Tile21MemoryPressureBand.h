#pragma once
// The memory pressure tile of the detail window: over the window's history range, the
// pressure as a band coloured by the worst level of each stretch, on a plate with dashed
// guides at 50 % and 80 %, beside the current pressure and its level word. In the five-minute
// range the band slides once a second and a live dot rides its newest point.
#include "MonitorUI/Charts/ChartHoverReadout.h"
#include "MonitorUI/Charts/ChartNewestTime.h"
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
  // Where the band keeps the newest time apart for the hover (see KeptSeries): series that
  // differ only in that time then draw the same. None: every time counts.
  std::shared_ptr<const ChartNewestTime> newestTime;

  // The time of sample `index`, the newest one's from the holder where there is one.
  WallTime timeAt(std::size_t index) const;
  bool operator==(const Tile21BandSeries&) const;
};

// The band's well: of the machine and the history only what it shows, so a sample that moves
// neither the pressure nor the band leaves it as it is. The series is shared: the slide, the
// dot and the hover each hold it.
struct Tile21PressureBandWell {
  MemoryTileMachine machine;
  std::shared_ptr<const Tile21BandSeries> series;  // none while the charts are not live

  View body(BodyContext& cx) const;
  bool operator==(const Tile21PressureBandWell& o) const;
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
  static std::optional<ChartHoverReadout> hoverReadout(int index, const Tile21BandSeries* series);
  // Of the machine, what the band shows at `range`: the newest sample's time only where the
  // band slides with it, and of memory only the pressure.
  static MemoryTileMachine shownAt(const MemoryTileMachine& machine, HistoryRange range);

  View body(BodyContext& cx) const;
  bool operator==(const Tile21MemoryPressureBand&) const = default;
};

}  // namespace vorbel
