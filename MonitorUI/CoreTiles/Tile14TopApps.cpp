/*
 * Turns the process list of a machine's live snapshot into a ranked list of rows and draws it. The
 * model comes first: each ProcessUsage becomes a Row whose texts, bar length and heat are already
 * worked out, and the view's body only lays these rows out. The picture and the spoken label read
 * the same Row, so they tell the same numbers. The model's empty value decides between the rows
 * and a note, so the drawing code never looks at the process data again.
 */
#include "MonitorUI/CoreTiles/Tile14TopApps.h"

#include "MonitorUI/Charts/AppUsageRow.h"
#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Charts/YourAppsNote.h"
#include "MonitorUI/Controls/AppIconProviding.h"
#include "MonitorUI/CoreTiles/CoreTileTheme.h"
#include "MonitorUI/CoreTiles/Tile06CoreMosaic.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatKind.h"

#include <cmath>

namespace vorbel {
namespace {

using Model = Tile14TopAppsModel;

constexpr std::size_t kMostRows = YourApps::listLength;

// A row carries two measures of the same use. The bar is measured against one core, the heat
// against all cores of the chip: 143 percent on 8 cores gives a share of 1.43, so fill is clamped
// to 1 while the heat input is 1.43 / 8, about 0.18. A busy app on a large chip can thus show a
// full bar in a low heat.
Model::Row rowOf(const ProcessUsage& app, int slot, std::optional<std::int64_t> coreCount) {
  Model::Row row{slot, app.pid, app.name, app.bundleID, std::nullopt, {}, 0, 0};
  if (app.processCount >= 2) row.detail = std::to_string(app.processCount) + " processes";
  const double share = app.cpuPercent / 100;
  row.percent = StatFormat::percentText(share);
  double input = 0;
  // A NaN or infinite share leaves fill and input at 0; clamping alone would let NaN through to
  // the bar and the colour.
  if (std::isfinite(share)) {
    row.fill = std::clamp(share, 0.0, 1.0);
    if (coreCount && *coreCount >= 1) {
      const double ofChip = share / static_cast<double>(*coreCount);
      input = std::isfinite(ofChip) ? std::clamp(ofChip, 0.0, 1.0) : 0.0;
    } else {
      // Without a usable core count the heat falls back to the share of one core, already clamped:
      // 50 percent gives 0.5.
      input = row.fill;
    }
  }
  row.heat = heatOfLoad(input);
  return row;
}

View appRow(const Model::Row& row, AppIconProviding* icons, bool moves, ColorScheme scheme) {
  namespace T = Theme::Tile14;
  const Theme::Colors& c = Theme::colors(scheme);
  // The icon stays null when there is no provider. The placeholder symbol is chosen by whether the
  // process has a bundle ID.
  AppUsageRow view{.icon = icons ? icons->icon(row.bundleID, row.pid) : nullptr,
                   .placeholderSymbol = row.bundleID ? "app.dashed" : "terminal",
                   .placeholderWeight = FontWeight::medium,
                   .name = row.name,
                   .nameWidth = T::nameColumnWidth,
                   .fill = row.fill,
                   .barColor = heatRamp(row.heat),
                   .barShape = AppUsageRow::BarShape::rounded(T::barRadius),
                   .value = ValueText(row.percent, T::valueNumber, T::valueUnit, FontWeight::semibold,
                                      FontWeight::semibold, numberColor(row.heat, c.text1, scheme), std::nullopt, 2),
                   .valueWidth = T::valueColumnWidth,
                   .spokenLabel = tile14SpokenRow(row),
                   .detail = row.detail,
                   .stateSlot = AppUsageRow::StateSlot{heatLevelAtPosition(row.heat)},
                   .moves = moves};
  // The row's identity is its place in the list, not the pid, so when another app takes the first
  // place that row changes its content instead of being a new row.
  return View(std::move(view)).id(ViewId(row.slot));
}

}  // namespace

Model Model::make(const MachineEntry& entry) {
  static const std::optional<ProcessStats> none;  // both arms references: the lists are not copied
  const MetricsSnapshot* snapshot = liveSnapshotOf(entry);
  // A missing snapshot and a snapshot without process data both arrive below as an empty optional,
  // so they are handled alike.
  return make(snapshot ? snapshot->processes : none, coreCountOf(entry), entry.isOffline());
}

Model Model::make(const std::optional<ProcessStats>& processes, std::optional<std::int64_t> coreCount, bool isOffline) {
  Model model;
  if (processes) {
    // The order of topByCPU is kept as it comes; nothing is sorted here, and a shorter list simply
    // gives fewer rows.
    const std::size_t n = std::min(kMostRows, processes->topByCPU.size());
    for (std::size_t i = 0; i < n; ++i) model.rows.push_back(rowOf(processes->topByCPU[i], static_cast<int>(i), coreCount));
  }
  // Whether data exists and whether it gave a row are passed separately, so a list that arrived
  // empty can be told from no list at all.
  model.empty = Tile06To14Empty::choose(isOffline, processes.has_value(), !model.rows.empty(), "No app data");
  return model;
}

// Takes the number without its unit and adds the word itself. The heat suffix is appended as it
// is, so it has to bring its own comma.
std::string tile14SpokenRow(const Model::Row& row) {
  std::string spoken = row.name;
  if (row.detail) spoken += ", " + *row.detail;
  return spoken + ", " + row.percent.number + " percent" + spokenHeatSuffix(row.heat);
}

View Tile14TopApps::body(BodyContext& cx) const {
  namespace T = Theme::Tile14;
  const ColorScheme scheme = cx.environment().colorScheme;
  const Theme::Colors& c = Theme::colors(scheme);
  ViewList parts{View(ChartHeader{label(StatKind::topCPUApps), "cpu", "Now", labels})};
  if (model.empty) {
    // Equal minimum and maximum heights pin the note to one height, whatever its text needs.
    parts.push_back(View(Tile06To14EmptyNote{*model.empty})
                        .frame(FlexibleFrame{.maxWidth = kInfinity, .minHeight = T::emptyRowsHeight,
                                             .maxHeight = T::emptyRowsHeight}));
  } else {
    // Decided once for the whole tile, so its rows either all move or all stand still.
    const bool moves = liveLevelMoves(cx.environment(), machine);
    ViewList rows;
    for (const Model::Row& row : model.rows) rows.push_back(appRow(row, icons, moves, scheme));
    parts.push_back(VStack(HorizontalAlignment::center, T::rowGap, std::move(rows)));
    parts.push_back(Text("100% is one full core.").font(Font::system(T::footnoteText)).foregroundColor(c.text3));
    if (std::optional<View> note = YourApps::noteUnder(model.rows.size(), c.text3)) parts.push_back(*note);
  }
  return coreTileWell(VStack(HorizontalAlignment::leading, T::headerToRows, std::move(parts)),
                      Theme::Spacing::chartWellPadding, cx.environment().colorScheme);
}

}  // namespace vorbel
