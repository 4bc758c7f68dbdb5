#pragma once
// Network traffic over the history range as two mirrored areas around a centre line, download
// above and upload below, on one fixed square-root scale, with the newest rates beside it.
#include "MonitorUI/Charts/ChartHoverReadout.h"
#include "MonitorUI/Charts/ChartPath.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/DetailWindow/HistoryRange.h"
#include "MonitorUI/HistoryTiles/KeptSeries.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineEntry.h"

#include <memory>
#include <optional>
#include <vector>

namespace vorbel {

class HistoryStore;

struct Tile03MirroredNetwork {
  // A rate of this many bytes per second and more reaches full scale.
  static constexpr double fullScaleBytesPerSecond = 40'000'000;

  // Of the machine only what the tile shows (whether there is one, and its newest sample while
  // live, which the chart slides with and reads its rates again at), not the whole entry with its
  // process lists: the detail window builds the tile again with every sample and compares it.
  LiveChartMachine machine;
  std::shared_ptr<const HistoryStore> history;

  Tile03MirroredNetwork(const std::optional<MachineEntry>& entry, std::shared_ptr<const HistoryStore> history)
      : machine(LiveChartMachine::of(entry)), history(std::move(history)) {}

  // The share of the half-height a rate takes: the square root of its share of full scale.
  static double deflection(double bytesPerSecond);
  struct Points {
    ChartPoints down;
    ChartPoints up;
    bool operator==(const Points&) const = default;
  };
  // Download above the centre line, upload below; each series over its own length, newest on
  // the right edge.
  static Points points(const std::vector<std::optional<double>>& down, const std::vector<std::optional<double>>& up,
                       double width, double height);
  // Both rates of a sample, each where it has a value; the upload's time wins.
  static std::optional<ChartHoverReadout> readout(int index, const KeptSeries& down, const KeptSeries& up,
                                                  HistoryRange range);

  View body(BodyContext& cx) const;
  bool operator==(const Tile03MirroredNetwork&) const = default;
};

// The tile's well: of the machine only what its chart shows at the range (the newest sample's
// time only where the chart slides with it), and the two rates' series with their finished
// parts shared and their newest times kept apart for the hover: over a long range a second
// whose rates stay the same leaves the well as it is, and no day of values is copied.
struct Tile03NetworkWell {
  LiveChartMachine machine;
  KeptSeries down, up;

  View body(BodyContext& cx) const;
  bool operator==(const Tile03NetworkWell&) const = default;
};

}  // namespace vorbel
