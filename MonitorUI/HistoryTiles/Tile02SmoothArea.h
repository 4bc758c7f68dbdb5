#pragma once
// The load of chip parts over the history range: for each part a chart well with a smooth,
// heat-coloured line over a filled area, guide lines at 50% and 100%, time labels, and the
// newest load as a large number beside the plot. In the five-minute range of a live machine
// the plot slides one sample a second and a dot rides its newest point.
#include "MonitorUI/Charts/ChartHoverReadout.h"
#include "MonitorUI/Charts/ChartNewestTime.h"
#include "MonitorUI/Charts/ChartPath.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Charts/LiveNowDotMark.h"
#include "MonitorUI/DetailWindow/ChartSeries.h"
#include "MonitorUI/DetailWindow/HistoryRange.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Snapshot/ChipPart.h"
#include "ZidedezUzar/Snapshot/StatKind.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vorbel {

class HistoryStore;

namespace Tile02SmoothAreaModel {

// One plot's points (none at a missing value), the newest value and where it is drawn.
struct Frame {
  ChartPoints points;
  std::optional<double> now;
  std::optional<Point> nowPoint;
  std::size_t notNumbers = 0;  // points placed at a value that is not a number
  bool operator==(const Frame&) const = default;
};

// The height of a load in a plot: load 0 sits 6 above the bottom, load 1 (and more) 14 below
// the top.
double y(double value, double height);
// The newest value on the right edge, the others one step apart, the oldest of three or more
// one step left of the plot.
Frame frame(const std::vector<std::optional<double>>& values, double width, double height);
// frame(values, width, height) from `before`, the frame of `valuesBefore` at the same width and
// height: only the points whose values changed are placed again (over a day, a new second
// changes the newest of 1,441). The first `alike` values are known the same in both and are not
// looked at.
Frame frameAfter(const Frame& before, const std::vector<std::optional<double>>& valuesBefore,
                 const std::vector<std::optional<double>>& values, double width, double height, std::size_t alike = 0);
// How many points frame() and frameAfter() have placed so far; from any thread.
std::uint64_t pointsPlaced();
// The live dot on the newest value, with the two values before it to ride along.
std::optional<LiveNowDotMark> nowMark(const std::vector<std::optional<double>>& values, double width, double height);

}  // namespace Tile02SmoothAreaModel

// One part's well. Of the machine it holds only what it shows, so a sample changes it only
// where it moves the chart.
struct Tile02AreaWell {
  LiveChartMachine machine;
  StatKind kind = StatKind::cpuLoad;
  ChartSeries samples;
  bool unreported = false;  // the machine does not report the part's use
  // Where the hover reads the samples' times, when the tile keeps them (see KeptSeries): a well
  // that differs only in those is then the same well. None: the samples' own times, which make
  // wells differ.
  std::shared_ptr<const ChartNewestTime> newestTime;
  // Whether the slide and its dot read the instant the newest sample was heard from there too,
  // the machine telling only whether there is one: a level line, which slides the same, then
  // leaves the well as it is second after second (a part at rest over the shortest range).
  bool heardApart = false;

  // The load and time of a sample, none where it has no value.
  std::optional<ChartHoverReadout> readout(int index, HistoryRange range) const;

  View body(BodyContext& cx) const;
  bool operator==(const Tile02AreaWell&) const;
};

// Of the machine it keeps only what its wells show, not the whole entry with its process lists:
// the detail window builds it again with every sample and compares it with the one before.
struct Tile02SmoothArea {
  LiveChartMachine machine;
  bool gpuUseUnreported = false;
  std::shared_ptr<const HistoryStore> history;
  std::vector<ChipPart> parts;

  Tile02SmoothArea(const std::optional<MachineEntry>& entry, std::shared_ptr<const HistoryStore> history,
                   std::vector<ChipPart> parts);

  View body(BodyContext& cx) const;
  bool operator==(const Tile02SmoothArea&) const = default;
};

}  // namespace vorbel
