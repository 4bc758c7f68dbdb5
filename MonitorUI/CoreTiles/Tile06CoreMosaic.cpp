/*
 * Turns a machine entry into a mosaic with one cell per core, grouped by core type, each cell
 * filled from the bottom by its load. Model::make works out the numbers and texts first; the body
 * then lays out a header and, for each group, a label over a grid, and the grid turns its cells
 * into marks for LiveLevel. Without core readings the model carries placeholder cells and a note
 * instead. Loads pass through clampedLoad on their way into the model, so the cells and the
 * average stay within 0...1.
 */
#include "MonitorUI/CoreTiles/Tile06CoreMosaic.h"

#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/CoreGroups.h"
#include "MonitorUI/Charts/LiveLevel.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/CoreTiles/CoreTileTheme.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/StateMark.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/TextTransform.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatKind.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <cmath>

namespace vorbel {
namespace {

using Model = Tile06CoreMosaicModel;

// A row opens at each multiple of the column count, index 0 included, so rows.back() exists before
// the first push. Only the last row can be short, and no cells give no rows.
std::vector<std::vector<Model::Cell>> cutIntoRows(const std::vector<Model::Cell>& cells) {
  std::vector<std::vector<Model::Cell>> rows;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i % Theme::Tile06::columns == 0) rows.emplace_back();
    rows.back().push_back(cells[i]);
  }
  return rows;
}

// The fill is raised to minimumFill for drawing only; load keeps the true share, which the heat
// and the spoken text use.
Model::Cell cellOf(const CoreStats& core) {
  const double load = clampedLoad(core.load);
  return {core.index, load, std::max(load, Theme::Tile06::minimumFill), heatOfLoad(load)};
}

std::vector<Model::Group> placeholderGroups(const ChipProfile& chip) {
  std::vector<Model::Group> groups;
  for (const auto& [type, count] : coreTypeCounts(chip)) {
    std::vector<Model::Cell> cells;
    // Ids run -1, -2 and so on, anew in each group; that is enough because each group is drawn in
    // a grid of its own.
    for (std::int64_t i = 1; i <= count; ++i) cells.push_back({-i, 0, 0, 0});
    groups.push_back({type, name(type).full(), cutIntoRows(cells)});
  }
  return groups;
}

View averageBlock(const Model& model, LabelMode labels, ColorScheme scheme) {
  const Theme::Colors& c = Theme::colors(scheme);
  namespace T = Theme::Tile06;
  // The average heat is set together with the average load, so here and below it is read only when
  // a load is present.
  const std::optional<HeatLevel> level =
      model.averageLoad ? std::optional(heatLevelAtPosition(model.averageHeat)) : std::nullopt;
  const Color color = model.averageLoad ? numberColor(model.averageHeat, c.text1, scheme) : c.off;
  std::optional<std::string> base;
  if (labels != LabelMode::text) base = symbolName(StatKind::cpuLoad);
  std::string spoken = "Average load " + StatFormat::percent(model.averageLoad);
  if (model.averageLoad) spoken += spokenHeatSuffix(model.averageHeat);
  return HStack(VerticalAlignment::center, T::averageIconGap,
                {View(StateGlyph{.level = level, .base = base, .size = T::averageIcon, .baseColor = color}),
                 View(ValueText(StatFormat::percentText(model.averageLoad), T::averageNumber, T::averageUnit,
                                FontWeight::semibold, FontWeight::semibold, color, std::nullopt, 2))})
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(spoken);
}

View header(const Tile06CoreMosaic& tile, const Model& model, ColorScheme scheme) {
  const Theme::Colors& c = Theme::colors(scheme);
  namespace T = Theme::Tile06;
  ViewList parts;
  if (tile.labels != LabelMode::text) {
    parts.push_back(SymbolSource::image(ChartHeader::machineSymbol(tile.entry.info))
                        .font(Font::system(Theme::Chart::headerMachineIcon, FontWeight::medium))
                        .foregroundStyle(c.chartHeaderName));
  }
  parts.push_back(VStack(HorizontalAlignment::leading, 0,
                         {Text(tile.entry.info.name).font(Font::system(T::name, FontWeight::semibold)).foregroundColor(c.text1).lineLimit(1),
                          Text(model.chipLine).font(Font::system(T::chipLine)).foregroundColor(c.text3Mid).lineLimit(1)})
                       .layoutPriority(1));
  parts.push_back(Spacer(T::headerMinGap));
  // The average keeps its whole width: a long chip name is cut short before the figure is.
  parts.push_back(averageBlock(model, tile.labels, scheme).fixedSize());
  return HStack(VerticalAlignment::center, T::headerGap, std::move(parts));
}

}  // namespace

// NaN would pass through the clamp and spoil the whole average, so it counts as 0, and so does an
// infinite load; 1.3 becomes 1.
double clampedLoad(double load) { return std::isfinite(load) ? std::clamp(load, 0.0, 1.0) : 0.0; }

std::string percentNumber(double share) { return StatFormat::percentText(share).number; }

// The chip's stated total comes first; the cores of the live reading are counted only when it is
// absent. An empty core list gives no count rather than 0.
std::optional<std::int64_t> coreCountOf(const MachineEntry& entry) {
  if (entry.info.chip.totalCores) return entry.info.chip.totalCores;
  const MetricsSnapshot* snapshot = liveSnapshotOf(entry);
  if (!snapshot || !snapshot->cpu || snapshot->cpu->cores.empty()) return std::nullopt;
  return static_cast<std::int64_t>(snapshot->cpu->cores.size());
}

std::string spokenHeatSuffix(std::optional<double> heat) {
  // The text begins with a comma so that it can be appended as it is; without heat, or below 0.55,
  // it is empty and adds nothing.
  if (!heat || *heat < 0.55) return "";
  const HeatLevel level = heatLevelAtPosition(*heat);
  // Only the word is taken from the style, not a colour, so the scheme is fixed here rather than
  // passed in.
  const StateStyle& style = StateStyle::of(level, ColorScheme::dark);
  return ", " + lowercasedText(style.word.value_or(""));
}

Model Model::make(const MachineEntry& entry) {
  Model model;
  const MetricsSnapshot* snapshot = liveSnapshotOf(entry);
  // A named empty list gives the reference below something to bind to when there is no CPU
  // reading, without copying the cores when there is one. It must live as long as that reference.
  const std::vector<CoreStats> noCores;
  const std::vector<CoreStats>& cores = snapshot && snapshot->cpu ? snapshot->cpu->cores : noCores;
  // This path leaves averageLoad absent, which the header shows in the off colour, and gives the
  // chip line no core count.
  if (cores.empty()) {
    model.groups = placeholderGroups(entry.info.chip);
    model.chipLine = entry.info.chip.name;
    model.empty = Tile06To14Empty::choose(entry.isOffline(), snapshot && snapshot->cpu, false, "No core data");
    return model;
  }
  for (const auto& [type, members] : coreGroups(cores)) {
    std::vector<Cell> cells;
    for (const CoreStats& core : members) cells.push_back(cellOf(core));
    model.groups.push_back({type, name(type).full(), cutIntoRows(cells)});
  }
  // Each core weighs the same, whatever its type. Loads of 0.5 and 1.4 give (0.5 + 1) / 2 = 0.75.
  // The early return above guarantees at least one core for the division.
  double sum = 0;
  for (const CoreStats& core : cores) sum += clampedLoad(core.load);
  model.averageLoad = sum / static_cast<double>(cores.size());
  model.averageHeat = heatOfLoad(*model.averageLoad);
  // The chip's stated total can differ from the number of cells drawn, which follows the reading.
  model.chipLine = entry.info.chip.name + " \u00B7 " + std::to_string(coreCountOf(entry).value_or(0)) + " cores";
  return model;
}

std::string Model::spokenCells() const {
  if (empty) return empty->shownText();
  std::string spoken;
  for (const Group& group : groups) {
    if (!spoken.empty()) spoken += ". ";
    spoken += group.label + ": ";
    // Reset for each group but not for each row, so the commas run on across rows. Groups A with
    // 0.5 and 0.2 and B with 0.05 read "A: 50, 20 percent. B: 5 percent".
    bool first = true;
    for (const auto& row : group.rows) {
      for (const Cell& cell : row) {
        if (!first) spoken += ", ";
        spoken += percentNumber(cell.load);
        first = false;
      }
    }
    spoken += " percent";
  }
  return spoken;
}

Size Tile06MosaicGrid::size() const {
  const double pitch = Theme::Spacing::coreCellSize + Theme::Spacing::coreCellGap;
  std::size_t columns = 0;
  for (const auto& row : rows) columns = std::max(columns, row.size());
  // n cells take n pitches less the gap after the last one: with cells of 20 and gaps of 4, three
  // cells need 3 * 24 - 4 = 68. The max turns the negative result for n = 0 into 0.
  const auto extent = [&](std::size_t n) { return std::max(0.0, n * pitch - Theme::Spacing::coreCellGap); };
  return {extent(columns), extent(rows.size())};
}

std::vector<LiveLevelMark> Tile06MosaicGrid::marks(ColorScheme scheme) const {
  const Theme::Colors& c = Theme::colors(scheme);
  const double side = Theme::Spacing::coreCellSize;
  const double pitch = side + Theme::Spacing::coreCellGap;
  const double radius = Theme::Radius::coreCell;
  std::vector<LiveLevelMark> tracks, fills;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      const Tile06CoreMosaicModel::Cell& cell = rows[i][j];
      const Rect square{{j * pitch, i * pitch}, {side, side}};
      const std::string id = std::to_string(cell.id);
      tracks.push_back({"track " + id, square, radius, c.trackCore,
                        LiveLevelMark::Border{c.tile06.cellBorder, Theme::Tile06::cellBorderWidth}, std::nullopt});
      const double height = cell.fill * side;
      // y grows downward, so the fill starts its own height above the cell's bottom edge: a fill
      // of 0.25 in a side of 20 is 5 high and begins at maxY - 5. It has square corners itself and
      // is clipped to the rounded cell, which keeps a low fill inside the bottom corners.
      fills.push_back({"fill " + id, Rect{{square.minX(), square.maxY() - height}, {side, height}}, 0, heatRamp(cell.heat),
                       std::nullopt, LiveLevelMark::Clip{square, radius}});
    }
  }
  // All tracks go before all fills, so each fill follows its track in the list.
  tracks.insert(tracks.end(), fills.begin(), fills.end());
  return tracks;
}

View Tile06MosaicGrid::body(BodyContext& cx) const {
  const Size s = size();
  return View(LiveLevel{marks(cx.environment().colorScheme), moves, LiveLevelPace::flowing, false})
      .frame(FixedFrame{.width = s.width, .height = s.height});
}

View Tile06CoreMosaic::body(BodyContext& cx) const {
  namespace T = Theme::Tile06;
  const Theme::Colors& c = Theme::colors(cx.environment());
  const Model model = Model::make(entry);
  const bool moves = liveLevelMoves(cx.environment(), entry);
  ViewList groups;
  // A chip without known core types yields no placeholder grid to lay the note over, so the note
  // stands alone.
  if (model.groups.empty() && model.empty) groups.push_back(Tile06To14EmptyNote{*model.empty});
  for (std::size_t i = 0; i < model.groups.size(); ++i) {
    const Model::Group& group = model.groups[i];
    View grid = Tile06MosaicGrid{group.rows, moves};
    // With several groups the note is shown once, over the last grid.
    if (model.empty && i + 1 == model.groups.size()) grid = grid.overlay(Tile06To14EmptyNote{*model.empty});
    // The label of the general type is made transparent rather than left out, so it keeps its
    // space above the grid.
    groups.push_back(VStack(HorizontalAlignment::leading, T::labelToCells,
                            {Text(group.label)
                                 .font(Font::system(T::groupLabel, FontWeight::medium))
                                 .foregroundColor(c.tile06To14.groupLabelColor)
                                 .opacity(group.type == CoreType::general ? 0 : 1),
                             grid})
                         .id(ViewId(static_cast<int>(group.type))));
  }
  // The groups form a single element for screen readers, which hear the text of spokenCells
  // instead of separate labels and cells.
  return coreTileWell(VStack(HorizontalAlignment::leading, T::groupGap,
                {header(*this, model, cx.environment().colorScheme),
                 VStack(HorizontalAlignment::leading, T::groupGap, std::move(groups))
                     .accessibilityElement(AccessibilityChildBehavior::ignore)
                     .accessibilityLabel(model.spokenCells())}),
                      Theme::Spacing::chartWellPadding, cx.environment().colorScheme);
}

}  // namespace vorbel
