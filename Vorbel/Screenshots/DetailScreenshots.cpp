/*
 * Builds the detail window's screenshot entries, each from a selection that combines a machine
 * entry, a history store, a chart size, a layout and a time range. A Recipe names what differs
 * from the defaults, selectionFor turns it into a selection with a history of its own, and
 * detailShot wraps that in a view of fixed width. Layouts come from makeLayout and are cached,
 * since several pictures use them. State such as editing, dragging or a reset layout is set on the
 * selection before its view is made.
 */
#include "Vorbel/Screenshots/DetailScreenshots.h"

#include "MockSource/MockHistory.h"
#include "MonitorUI/DetailWindow/DetailOptions.h"
#include "MonitorUI/DetailWindow/DetailView.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"

#include <algorithm>

namespace vorbel::DetailScreenshots {

namespace {

using ID = DetailTileID;
constexpr double shotWidth = 1000;

SleepHolds sampleHolds() {
  using K = SleepHolds::Kind;
  // One app holds two kinds at once and the other a single one, so both cases appear in the sleep
  // tile.
  return {{{9001, "Video Editor", std::nullopt, {K::macAwake, K::displayOn}}, {9002, "Terminal", std::nullopt, {K::macAwake}}},
          true};
}

// Leaves the end of the history empty by dropping the snapshots that isWithin(30, ...) accepts.
std::optional<MetricsSnapshot> offlineAdjustment(MetricsSnapshot s) {
  if (MockHistory::isWithin(30, s.timestamp)) return std::nullopt;
  return s;
}

// Filled by position in entries(), for example Recipe{size} or Recipe{size, layout, range}, so the
// order of the fields matters.
struct Recipe {
  DetailChartSize size = DetailChartSize::standard;
  DetailLayout layout = DetailLayout::standard();
  HistoryRange range = HistoryRange::fiveMinutes;
  bool offline = false;
};

// Makes a new history and selection on every call, so putting one picture into editing mode cannot
// leak into another. The seed is the same each time, which keeps the data alike.
std::shared_ptr<DetailSelection> selectionFor(const Recipe& r) {
  const MockHistory history(MockHistory::standardSeed, r.offline ? MockHistory::Adjust(offlineAdjustment) : MockHistory::Adjust{});
  MachineEntry entry = history.entry;
  // The status is set by hand in addition to the gap in the history; the two together make up the
  // offline scene.
  if (r.offline) entry.status = MachineStatus::offline;
  auto s = std::make_shared<DetailSelection>(MachineID::thisMac(), true, entry, history.store, r.size, r.layout, r.range);
  s->setSleepHolds(sampleHolds());
  return s;
}

// A selection with neither machine entry nor history, enough for the options popover, which is
// shown over a window with a filled selection.
std::shared_ptr<DetailSelection> bare(DetailLayout layout) {
  return std::make_shared<DetailSelection>(MachineID::thisMac(), true, std::nullopt, nullptr, DetailChartSize::standard,
                                           std::move(layout), HistoryRange::fiveMinutes);
}

View detailShot(std::shared_ptr<DetailSelection> selection, std::optional<double> hoverAt = std::nullopt) {
  return View(DetailView{std::move(selection), false})
      .environment<ChartHoverPinKey>(hoverAt)
      .frame(FixedFrame{.width = shotWidth});
}

View optionsShot(const std::shared_ptr<DetailSelection>& popover) {
  Recipe recipe;
  // The window behind takes the popover's current layout, so the two agree. Any change to the
  // popover's layout therefore has to come before this call.
  recipe.layout = popover->layout();
  const Theme::Colors& c = Theme::colors(ColorScheme::dark);
  const Shape panel = RoundedRectangle(10);
  View options = View(DetailOptionsPopover{popover, true})
                     .background(ShapeStyle(c.chartWell), panel)
                     .background(ShapeStyle(c.cardBg), panel)
                     .overlay(panel.strokeBorder(c.cardBorder, 0.5))
                     .padding(EdgeInsets{.top = 46, .trailing = 10});  // below the options button, as it opens
  // The window is cut to its top 480 points, the part the popover hangs over from the right
  // corner.
  return ZStack(Alignment::topTrailing(),
                {detailShot(selectionFor(recipe)).frame(FixedFrame{.height = 480, .alignment = Alignment::top()}).clipped(),
                 options});
}

// The bottom of the window while editing: the end of the grid and the tray of hidden tiles.
View trayShot(const DetailLayout& layout) {
  Recipe recipe;
  recipe.layout = layout;
  auto selection = selectionFor(recipe);
  selection->setIsEditingLayout(true);
  // Aligning to the bottom before clipping keeps the last 420 points of the window, where the tray
  // is.
  return detailShot(selection).frame(FixedFrame{.height = 420, .alignment = Alignment::bottom()}).clipped();
}

// Asks allowsWidth about each tile instead of listing them, so a new tile is sorted in by its own
// rule.
const std::vector<ID>& fullOnlyTiles() {
  static const std::vector<ID> tiles = [] {
    std::vector<ID> out;
    for (ID id : allCases<ID>())
      if (!allowsWidth(id, DetailTileWidth::half)) out.push_back(id);
    return out;
  }();
  return tiles;
}

// Names every tile, with network moved to the very end, and makes six of them half width. Nothing
// is hidden by it, which is why it also serves for the picture with the empty tray.
const DetailLayout& mixedLayout() {
  static const DetailLayout layout = [] {
    std::vector<ID> order;
    for (ID id : allCases<ID>())
      if (id != ID::network) order.push_back(id);
    order.push_back(ID::network);
    return makeLayout(order, {ID::cpuLoad, ID::gpuLoad, ID::memoryPressure, ID::memoryUsed, ID::chipPower, ID::sleepHolds},
                      {});
  }();
  return layout;
}

const DetailLayout& mixedLayoutWithHidden() {
  static const DetailLayout layout = [] {
    // A copy, so that hiding the two tiles leaves the shared mixedLayout untouched.
    DetailLayout l = mixedLayout();
    l.hide(ID::coreLoadEach);
    l.hide(ID::cpuTempVsYesterday);
    return l;
  }();
  return layout;
}

// Shows half-width tiles only: those that allow it are all set to half, and the rest are hidden.
// Seven tiles are placed first and the others follow in standard order.
const DetailLayout& allHalfLayout() {
  static const DetailLayout layout = [] {
    std::vector<ID> halves;
    for (ID id : allCases<ID>())
      if (std::find(fullOnlyTiles().begin(), fullOnlyTiles().end(), id) == fullOnlyTiles().end()) halves.push_back(id);
    return makeLayout({ID::cpuLoad, ID::gpuLoad, ID::memoryPressure, ID::memoryUsed, ID::network, ID::chipPower,
                       ID::sleepHolds},
                      halves, fullOnlyTiles());
  }();
  return layout;
}

ScreenshotEntry shot(std::string file, Recipe recipe, std::optional<double> hoverAt = std::nullopt,
                     std::optional<TemperatureUnit> unit = std::nullopt) {
  return {std::move(file), detailShot(selectionFor(recipe), hoverAt), unit};
}

}  // namespace

// Puts the tile at position i of the order into slot i, one after another. With a standard order
// of A, B, C and a request for C, A, the first step gives C, A, B and the second finds A already
// in slot 1.
DetailLayout makeLayout(const std::vector<DetailTileID>& order, const std::vector<DetailTileID>& halves,
                        const std::vector<DetailTileID>& hidden) {
  DetailLayout layout = DetailLayout::standard();
  for (int i = 0; i < int(order.size()); ++i) {
    const auto& entries = layout.entries;
    // Searched afresh in every pass, because each move shifts the positions of other tiles. A tile
    // that is not in the layout is skipped and its slot keeps what it had.
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == order[std::size_t(i)]; });
    if (found != entries.end()) layout.move(int(found - entries.begin()), i);
  }
  for (DetailTileID id : halves) layout.setWidth(DetailTileWidth::half, id);
  for (DetailTileID id : hidden) layout.hide(id);
  return layout;
}

const ScreenshotEntries& entries() {
  static const ScreenshotEntries all = [] {
    const auto withSize = [](DetailChartSize size) { return Recipe{size}; };
    const auto withLayout = [](const DetailLayout& layout) { return Recipe{DetailChartSize::standard, layout}; };
    const auto withRange = [](HistoryRange range) { return Recipe{DetailChartSize::standard, DetailLayout::standard(), range}; };
    auto resetPopover = bare(mixedLayout());
    // Reset before optionsShot reads the layout, so the window behind shows the layout after the
    // reset while the popover's selection has just gone through one.
    resetPopover->resetLayout();
    Recipe editing = withLayout(mixedLayoutWithHidden());
    auto editSelection = selectionFor(editing);
    // Editing and the drag are set before detailShot receives the selection, so the picture is
    // made from the finished state.
    editSelection->setIsEditingLayout(true);
    editSelection->setDrag(DetailLayoutDrag{ID::gpuSlowdowns, ID::coreLoadAll});
    Recipe offline;
    offline.offline = true;
    ScreenshotEntries out{
        shot("detail.png", Recipe{}),
        {"detail-options.png", optionsShot(bare(mixedLayout())), std::nullopt},
        {"detail-options-undo.png", optionsShot(resetPopover), std::nullopt},
        shot("detail-layout-mixed.png", withLayout(mixedLayout())),
        {"detail-edit.png", detailShot(editSelection), std::nullopt},
        {"detail-edit-tray.png", trayShot(mixedLayoutWithHidden()), std::nullopt},
        {"detail-edit-tray-empty.png", trayShot(mixedLayout()), std::nullopt},
        shot("detail-offline.png", offline),
        shot("detail-hover.png", Recipe{}, 0.62),
        shot("detail-range-24h.png", withRange(HistoryRange::day), 0.62),
        shot("detail-range-7d.png", withRange(HistoryRange::week), 0.9),
        shot("detail-smallest.png", withSize(DetailChartSize::smallest)),
        shot("detail-70.png", withSize(DetailChartSize(70))),
        shot("detail-150.png", withSize(DetailChartSize(150))),
        shot("detail-celsius.png", Recipe{}, std::nullopt, TemperatureUnit::celsius),
        shot("detail-smallest-celsius.png", withSize(DetailChartSize::smallest), std::nullopt, TemperatureUnit::celsius),
    };
    // The file name carries the size's percentage, so the sizes listed here must differ in it or
    // their files would share a name.
    for (DetailChartSize size : {DetailChartSize::smallest, DetailChartSize::standard, DetailChartSize::largest})
      out.push_back(shot("detail-half-" + std::to_string(size.percent()) + ".png",
                         Recipe{size, allHalfLayout(), HistoryRange::fiveMinutes}));
    return out;
  }();
  return all;
}

}  // namespace vorbel::DetailScreenshots
