#pragma once
// The per-core heatmap of the last five minutes as values: which core rows show (remembered per
// machine while samples carry no cores), five-second columns aligned to the clock, each a cell in
// model units with a heat step, the newest column's two states, and how model units become
// points.
#include "Platform/Base/WallTime.h"
#include "Platform/ViewKit/Color.h"
#include "Platform/ViewKit/Geometry.h"
#include "ZidedezUzar/Snapshot/CoreStats.h"

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorbel {

class HistoryStore;

struct Tile11CoreGroup {
  CoreType type = CoreType::general;
  std::vector<std::int64_t> cores;  // ascending; one row each

  // The last non-empty groups of a machine.
  struct Memory {
    std::optional<std::string> machine;
    std::vector<Tile11CoreGroup> groups;
    // The stored memory after observing `seen`: replaced when it has groups, else kept.
    Memory remember(const Memory& seen) const;
    bool operator==(const Memory&) const = default;
  };

  static std::vector<Tile11CoreGroup> groups(const std::vector<CoreStats>& cores);
  // The fresh groups when there are any, else the remembered ones of the same machine.
  static std::vector<Tile11CoreGroup> shown(const std::vector<Tile11CoreGroup>& fresh,
                                            const std::optional<std::string>& machine, const Memory& memory);
  bool operator==(const Tile11CoreGroup&) const = default;
};

using CoreSeconds = std::vector<std::optional<double>>;

struct Tile11CoreTimelineModel {
  struct Cell {
    Rect rect;
    int colorStep = 0;  // 0...100 into the heat palette
    bool operator==(const Cell&) const = default;
  };
  struct NewestCell {
    std::optional<Cell> now;     // the newest column with the newest second
    std::optional<Cell> before;  // the same column without it
    bool operator==(const NewestCell&) const = default;
  };
  struct Label {
    std::string text;
    double y = 0;
    bool operator==(const Label&) const = default;
  };

  static constexpr int window = 300, columnSeconds = 5, newestColumn = 59;
  static constexpr double columnPitch = 7, cellWidth = 6, rowPitch = 7, groupGap = 8, labelBand = 21;

  std::vector<Cell> cells;
  std::vector<Cell> finished;
  std::vector<NewestCell> newest;
  std::vector<Label> labels;
  int rowCount = 0;
  double height = 0;
  std::vector<double> labelTops;

  // `values` is asked once per core in row order; `phase` once, right after the first core.
  static Tile11CoreTimelineModel make(const std::vector<Tile11CoreGroup>& groups, const std::function<int()>& phase,
                                      const std::function<CoreSeconds(std::int64_t)>& values);
  // The rows, labels and height alone, which lay the heatmap out: no cells, no value read.
  static Tile11CoreTimelineModel shape(const std::vector<Tile11CoreGroup>& groups);
  // (column index, mean) of each column that holds a present value; the newest column is 59.
  static std::vector<std::pair<int, double>> columns(const CoreSeconds& values, int phase);
  // The newest column's mean without the newest second.
  static std::optional<double> partialMean(const CoreSeconds& values, int phase);
  // Colour i is the heat ramp at i / 100; built once.
  static const std::array<Color, 101>& heatPalette();
  bool operator==(const Tile11CoreTimelineModel&) const = default;
};

// A model made the first time it is read, then kept: a plot out of sight reads none of its
// seconds, and one drawn reads them once.
class Tile11ModelOnDemand {
 public:
  explicit Tile11ModelOnDemand(std::function<Tile11CoreTimelineModel()> make) : make_(std::move(make)) {}
  const Tile11CoreTimelineModel& get() const {
    std::call_once(once_, [this] { model_ = make_(); });
    return model_;
  }

 private:
  std::function<Tile11CoreTimelineModel()> make_;
  mutable std::once_flag once_;
  mutable Tile11CoreTimelineModel model_;
};

// How model units become points: label bands keep their 21 points, everything else scales by
// the row scale; x is stretched and moved.
struct Tile11Placement {
  double originX = 0;
  double stretch = 1;
  double rowScale = 1;
  std::vector<double> labelTops;

  double bands(double y) const;
  double placedY(double y) const;
  Rect place(const Rect& r) const;
  // A cell placed for drawing at `displayScale` pixels per point (0: exactly). Its bottom edge
  // snaps to the nearest pixel row and its height is rounded to whole pixels on its own, so
  // cells of one height are equally tall in every row (snapping both edges from where they fall
  // would make every few rows a pixel thinner, which reads as stripes), and never so tall that
  // neighbouring rows touch.
  Rect placeCell(const Rect& cell, double displayScale) const;
  bool operator==(const Tile11Placement&) const = default;
};

namespace CoreTimelineSeconds {
// One core's last 300 seconds; the first call of an evaluation (newest still empty) reads the
// timed series and sets the newest time, later calls read values only.
CoreSeconds coreValues(std::int64_t index, const HistoryStore* history, std::optional<WallTime>& newest);
// The newest second's place in its five-second column, 0...4; 4 without a time.
int phase(std::optional<WallTime> newest);
}  // namespace CoreTimelineSeconds

}  // namespace vorbel
