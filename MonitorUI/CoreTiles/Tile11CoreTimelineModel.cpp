/*
 * Turns per-second core loads into the cells of the heatmap and places them in points. For each
 * core row, make reads the seconds, averages them in five-second columns aligned to the clock, and
 * turns each mean into a cell whose height and heat step both grow with load. Cells are laid out
 * in fixed model units; the placement functions later apply stretch, row scale and pixel snapping.
 * The phase, the newest second's place in its column, ties these steps together and can be known
 * only after the first core has been read.
 */
#include "MonitorUI/CoreTiles/Tile11CoreTimelineModel.h"

#include "MonitorUI/Charts/CoreGroups.h"
#include "MonitorUI/CoreTiles/Tile06To14Empty.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {

using Model = Tile11CoreTimelineModel;

// Missing and non-finite seconds are left out of both sum and count: 0.2, none, 0.4 gives 0.3.
// With no usable second there is no mean, so a gap is not drawn as zero load.
std::optional<double> meanOfPresent(CoreSeconds::const_iterator begin, CoreSeconds::const_iterator end) {
  double sum = 0;
  int count = 0;
  for (auto it = begin; it != end; ++it) {
    if (*it && std::isfinite(**it)) {
      sum += **it;
      ++count;
    }
  }
  if (count == 0) return std::nullopt;
  return sum / count;
}

// The bottom stays at rowTop + 6, which leaves one unit before the next row, and the cell grows
// upwards from 2 units when idle to 6 at full load. A mean of 0.5 gives height 4 and a top at
// rowTop + 2.
Model::Cell cellAt(double x, double rowTop, double mean) {
  const double h = mean <= 0 ? 2 : 2 + 4 * std::min(mean, 1.0);
  const int step = static_cast<int>(std::lround(heatOfLoad(mean) * 100));
  return {Rect{{x, rowTop + 6 - h}, {Model::cellWidth, h}}, std::clamp(step, 0, 100)};
}

}  // namespace

std::vector<Tile11CoreGroup> Tile11CoreGroup::groups(const std::vector<CoreStats>& cores) {
  std::vector<Tile11CoreGroup> out;
  for (auto& [type, indices] : coreIndexGroups(cores)) out.push_back({type, std::move(indices)});
  return out;
}

std::vector<Tile11CoreGroup> Tile11CoreGroup::shown(const std::vector<Tile11CoreGroup>& fresh,
                                                    const std::optional<std::string>& machine, const Memory& memory) {
  if (!fresh.empty()) return fresh;
  return memory.machine == machine ? memory.groups : fresh;
}

Tile11CoreGroup::Memory Tile11CoreGroup::Memory::remember(const Memory& seen) const {
  return seen.groups.empty() ? *this : seen;
}

std::vector<std::pair<int, double>> Model::columns(const CoreSeconds& input, int phase) {
  if (input.empty()) return {};
  // The last `window` seconds, room after them for the newest column's seconds to come and
  // before them to fill the oldest column, as offsets into the input: a second it runs for
  // every core, and copying the seconds cost more than their means.
  const std::ptrdiff_t kept = std::min<std::ptrdiff_t>(std::ssize(input), window);
  const auto oldest = input.end() - kept;
  // With 300 seconds and phase 2, two seconds are still to come and three are lacking at the
  // front: (3 + 300 + 2) / 5 = 61 runs. Run 0 averages the two oldest seconds, run 60 the three
  // newest.
  const std::ptrdiff_t after = phase < 4 ? 4 - phase : 0;
  const std::ptrdiff_t before = (columnSeconds - (kept + after) % columnSeconds) % columnSeconds;
  const int runs = static_cast<int>((before + kept + after) / columnSeconds);
  std::vector<std::pair<int, double>> out;
  out.reserve(std::size_t(runs));
  for (int k = 0; k < runs; ++k) {
    const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, k * columnSeconds - before);
    const std::ptrdiff_t to = std::min(kept, (k + 1) * columnSeconds - before);
    if (from >= to) continue;
    if (const std::optional<double> mean = meanOfPresent(oldest + from, oldest + to)) {
      // Counted back from the newest column, so short histories fill the right side. The 61 runs
      // above begin at column -1, which is partly past the left edge.
      out.emplace_back(newestColumn + 1 - runs + k, *mean);
    }
  }
  return out;
}

// Phase 2 takes the last three seconds and drops the newest, averaging two. At phase 0 the column
// holds only the newest second, so there is no earlier state. The phase must not be negative; make
// clamps it.
std::optional<double> Model::partialMean(const CoreSeconds& values, int phase) {
  const std::size_t take = std::min(values.size(), static_cast<std::size_t>(phase + 1));
  if (take <= 1) return std::nullopt;
  return meanOfPresent(values.end() - static_cast<std::ptrdiff_t>(take), values.end() - 1);
}

Model Model::make(const std::vector<Tile11CoreGroup>& groups, const std::function<int()>& phaseOf,
                  const std::function<CoreSeconds(std::int64_t)>& values) {
  Model model;
  std::size_t rows = 0;
  for (const Tile11CoreGroup& group : groups) rows += group.cores.size();
  model.cells.reserve(rows * (newestColumn + 2));  // a column more while the newest is partly shown
  model.finished.reserve(rows * (newestColumn + 1));
  model.newest.reserve(rows);
  double y = 0;
  std::optional<int> phase;
  for (const Tile11CoreGroup& group : groups) {
    const std::string text = group.type == CoreType::general ? "" : name(group.type).full();
    // Every group gets a label entry, but only a named one gets a band and an entry in labelTops;
    // general cores start right at y.
    model.labels.push_back({text, y});
    if (!text.empty()) {
      model.labelTops.push_back(y);
      y += labelBand;
    }
    for (std::int64_t core : group.cores) {
      const CoreSeconds seconds = values(core);
      // Must follow the read above, since reading the first core is what sets the time the phase
      // is computed from.
      if (!phase) phase = std::clamp(phaseOf(), 0, 4);
      // Phase 0 moves all columns right by 0.8 of a pitch and phase 4 by nothing, so each second
      // takes them 1.4 units left.
      const double shift = (4.0 - *phase) / 5.0;
      NewestCell newest;
      for (const auto& [column, mean] : columns(seconds, *phase)) {
        const Cell cell = cellAt(columnPitch * (column + shift), y, mean);
        model.cells.push_back(cell);
        if (column == newestColumn) {
          newest.now = cell;
        } else {
          model.finished.push_back(cell);
        }
      }
      if (const std::optional<double> before = partialMean(seconds, *phase)) {
        newest.before = cellAt(columnPitch * (newestColumn + shift), y, *before);
      }
      // Added even when both states are empty, so that entry i always belongs to row i.
      model.newest.push_back(newest);
      y += rowPitch;
      ++model.rowCount;
    }
    y += groupGap;
  }
  // The gap after the last group is taken off. Named groups of 6 and 2 cores give 21 + 42 + 8 + 21
  // + 14 = 106.
  model.height = groups.empty() ? 0 : y - groupGap;
  return model;
}

Model Model::shape(const std::vector<Tile11CoreGroup>& groups) {
  return make(groups, [] { return 4; }, [](std::int64_t) { return CoreSeconds{}; });
}

const std::array<Color, 101>& Model::heatPalette() {
  static const std::array<Color, 101> palette = [] {
    std::array<Color, 101> colors;
    for (int i = 0; i <= 100; ++i) colors[i] = heatRamp(i / 100.0);
    return colors;
  }();
  return palette;
}

// Counts the bands that end at or above y. With tops 0 and 71, y = 71 counts one band, so a label
// is not moved by its own, and y = 92 counts both.
double Tile11Placement::bands(double y) const {
  double total = 0;
  for (double top : labelTops) {
    if (top + Model::labelBand <= y) total += Model::labelBand;
  }
  return total;
}

// With those tops and a row scale of 1.5, 71 lands at 96 and 92 at 117: still 21 points apart.
double Tile11Placement::placedY(double y) const {
  const double b = bands(y);
  return b + rowScale * (y - b);
}

Rect Tile11Placement::place(const Rect& r) const {
  return {{originX + stretch * r.minX(), placedY(r.minY())}, {stretch * r.size.width, rowScale * r.size.height}};
}

Rect Tile11Placement::placeCell(const Rect& cell, double displayScale) const {
  const Rect exact = place(cell);
  if (!(displayScale > 0) || !std::isfinite(displayScale)) return exact;
  const double bottom = std::round(exact.maxY() * displayScale) / displayScale;
  // At row scale 1.5 and 2 pixels per point a row is 21 pixels, so the limit is 20 and a full cell
  // takes 18. On very small rows the lower bound of one pixel below wins.
  const double tallest = std::floor(Model::rowPitch * rowScale * displayScale) - 1;  // a pixel stays between rows
  const double height = std::max(1.0, std::min(std::round(exact.height() * displayScale), tallest)) / displayScale;
  return {{exact.minX(), bottom - height}, {exact.width(), height}};
}

namespace CoreTimelineSeconds {

CoreSeconds coreValues(std::int64_t index, const HistoryStore* history, std::optional<WallTime>& newest) {
  if (!history) return {};
  const SeriesKey key = SeriesKey::coreLoad(index);
  // A core without points leaves the time empty, so the next core reads the timed series again.
  if (newest) return history->lastSecondValues(Model::window, key);
  const std::vector<TimedValue> points = history->lastSeconds(Model::window, key);
  if (!points.empty()) newest = points.back().time;
  CoreSeconds out;
  out.reserve(points.size());
  for (const TimedValue& p : points) out.push_back(p.value);
  return out;
}

int phase(std::optional<WallTime> newest) {
  if (!newest) return 4;
  const auto seconds = static_cast<long long>(std::floor(secondsSinceReferenceDate(*newest)));
  // The remainder of a negative number is negative in C++, hence the added 5: second -3 gives 2,
  // and 13 gives 3.
  return static_cast<int>(((seconds % 5) + 5) % 5);
}

}  // namespace CoreTimelineSeconds

}  // namespace vorbel
