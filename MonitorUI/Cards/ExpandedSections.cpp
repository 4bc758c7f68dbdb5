/*
 * Turns one machine's entry into the titled groups of detail tiles of an expanded card. Each
 * section picks an ordered list of tile kinds, tilesOf fills one slot per kind with the inputs
 * that kind uses, and the slots are resolved to concrete tile views before an ExpandedSection
 * stores them. Whether charts are live is read from the environment when a section's body runs, so
 * the same section can hand its tiles a history store or none. A kind that neither tile builder
 * knows falls back to the slot itself, which draws a dashed plate with the kind's title.
 */
#include "MonitorUI/Cards/ExpandedSections.h"

#include "MonitorUI/Cards/CardPieces.h"
#include "MonitorUI/CoreTiles/CoreSectionTiles.h"
#include "MonitorUI/CoreTiles/Tile10CoreTypeSplit.h"
#include "MonitorUI/MemoryTiles/Tile20LoadedModels.h"
#include "MonitorUI/MemoryTiles/Tile21MemoryPressureGauge.h"
#include "MonitorUI/MemoryTiles/Tile22MemoryBreakdown.h"
#include "MonitorUI/MemoryTiles/Tile23Swap.h"
#include "MonitorUI/MemoryTiles/TopAppsTiles.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/StatKind.h"

namespace vorbel {
namespace {

using Kind = SectionTileKind;

// The words on the placeholder plate. The switch has no default, so a compiler that warns about
// unhandled enumerators can point at a kind added without a title; the return after it covers
// values outside the enumeration.
std::string_view tileTitle(Kind kind) {
  switch (kind) {
    case Kind::coreMosaic: return "Core mosaic";
    case Kind::coreTypeSplit: return "Load by core type";
    case Kind::perCoreBars: return "Load per core";
    case Kind::topApps: return "Top apps";
    case Kind::topGPUApps: return "Top GPU apps";
    case Kind::neuralEngine: return "Neural Engine";
    case Kind::memoryPressureGauge: return "Memory pressure";
    case Kind::memoryBreakdown: return "Memory breakdown";
    case Kind::swap: return "Swap";
    case Kind::topMemoryApps: return "Top memory apps";
    case Kind::loadedModels: return "Loaded models";
    case Kind::topDiskApps: return "Top disk apps";
  }
  return "";
}

// The kinds that are given the history store while charts are live. A kind missing from this list
// gets a null store in either case, even if its tile takes one.
bool chartsHistory(Kind kind) {
  return kind == Kind::coreTypeSplit || kind == Kind::perCoreBars || kind == Kind::neuralEngine || kind == Kind::swap;
}

bool listsApps(Kind kind) {
  return kind == Kind::topApps || kind == Kind::topGPUApps || kind == Kind::topMemoryApps || kind == Kind::topDiskApps;
}

std::vector<SectionTile> tilesOf(const SectionInputs& in, bool chartsLive, std::initializer_list<Kind> kinds) {
  std::vector<SectionTile> tiles;
  for (Kind kind : kinds) {
    // Both pointers start null so that a slot holds only what its tile uses: a new history store
    // leaves a Top apps slot equal to the one before.
    SectionTile tile{kind, in.entry, nullptr, nullptr, in.labels};
    // With charts live, Swap gets the store and Memory pressure still gets null; with charts not
    // live, both get null.
    if (chartsHistory(kind) && chartsLive) tile.history = in.history;
    if (listsApps(kind)) tile.icons = in.icons;
    tiles.push_back(std::move(tile));
  }
  return tiles;
}

// Each tile's own view, holding only what it shows: a section whose tiles all compare equal
// to the sample before is not walked again, and within one that changed only the tiles whose
// figures moved run their bodies.
ViewList tileViews(const std::vector<SectionTile>& tiles) {
  ViewList views;
  views.reserve(tiles.size());
  for (const SectionTile& tile : tiles) views.push_back(tile.view());
  return views;
}

View section(std::string title, std::string symbol, const SectionInputs& in, const std::vector<SectionTile>& tiles) {
  return ExpandedSection{std::move(title), std::move(symbol), in.labels, tileViews(tiles)};
}

// Kept out of SectionInputs, so tiles() can be asked for either case without a BodyContext.
bool chartsLive(BodyContext& cx) { return cx.environment().get<ChartsLiveKey>(); }

// The memory, disk and GPU apps tiles; none for the tiles of the other sections.
std::optional<View> memoryTile(const SectionTile& t) {
  // The default returns nothing instead of failing, so a kind added without a case here ends as a
  // placeholder plate.
  switch (t.kind) {
    case Kind::memoryPressureGauge: return Tile21MemoryPressureGauge{t.entry, t.labels};
    case Kind::memoryBreakdown: return Tile22MemoryBreakdown{t.entry, t.labels};
    case Kind::swap: return Tile23Swap{t.entry, t.history, t.labels};
    case Kind::topMemoryApps: return Tile24TopMemoryApps{t.entry, t.icons, t.labels};
    case Kind::loadedModels: return Tile20LoadedModels{t.entry, t.labels};
    case Kind::topDiskApps: return Tile26TopDiskApps{t.entry, t.icons, t.labels};
    case Kind::topGPUApps: return Tile27TopGPUApps{t.entry, t.icons, t.labels};
    default: return std::nullopt;
  }
}

// The tile of any kind built so far.
std::optional<View> builtTile(const SectionTile& t) {
  // The core tiles are tried first; a kind known to both builders would be drawn by the core one.
  if (std::optional<View> tile = coreSectionTile(t)) return tile;
  return memoryTile(t);
}

}  // namespace

View ExpandedSection::body(BodyContext& cx) const {
  const Color color = Theme::colors(cx.environment()).text2;
  ViewList header;
  // The label mode decides between symbol, title or both; the spoken label below is set from the
  // title in each mode, so a header with only its symbol is still announced by name.
  if (showsIcon(labels)) header.push_back(symbolImage(symbolName, 15, color));
  if (showsText(labels)) header.push_back(Text(title).font(Font::system(Theme::Size::label, FontWeight::semibold)).foregroundColor(color));
  ViewList children{HStack(VerticalAlignment::center, 4, std::move(header))
                        .frame(FlexibleFrame{.minHeight = 18})
                        .accessibilityElement(AccessibilityChildBehavior::ignore)
                        .accessibilityLabel(title)};
  children.insert(children.end(), content.begin(), content.end());
  return VStack(HorizontalAlignment::leading, 8, std::move(children))
      .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()});
}

// Hands out the concrete tile where there is one, so that the slot itself enters the view tree
// only for a kind without a tile.
View SectionTile::view() const {
  if (std::optional<View> tile = builtTile(*this)) return *tile;
  return View(*this);
}

View SectionTile::body(BodyContext& cx) const {
  // Asked again for a slot that was put into a view tree directly, without going through view().
  if (std::optional<View> tile = builtTile(*this)) return *tile;
  const Theme::Colors& c = Theme::colors(cx.environment());
  return Text(std::string(tileTitle(kind)))
      .font(Font::system(11, FontWeight::medium))
      .foregroundColor(c.text3)
      .frame(FlexibleFrame{.maxWidth = kInfinity, .minHeight = 56})
      .background(ShapeStyle(c.chartWell), RoundedRectangle(Theme::Radius::chartPlate))
      .overlay(RoundedRectangle(Theme::Radius::chartPlate).strokeBorder(c.divider, StrokeStyle{.lineWidth = 1, .dash = {4, 3}}))
      .accessibilityHidden();
}

// The list depends on the entry and can change between samples; the remaining tiles keep their
// order either way.
std::vector<SectionTile> CPUSection::tiles(bool live) const {
  // A processor with one kind of core has no split by kind to show.
  if (!Tile10CoreTypeSplitModel::kindsOf(inputs.entry)) {
    return tilesOf(inputs, live, {Kind::coreMosaic, Kind::perCoreBars, Kind::topApps});
  }
  return tilesOf(inputs, live, {Kind::coreMosaic, Kind::coreTypeSplit, Kind::perCoreBars, Kind::topApps});
}
// The section's constructor stores a null history, which is enough because Top GPU apps is not a
// charting kind.
std::vector<SectionTile> GPUAppsSection::tiles(bool live) const { return tilesOf(inputs, live, {Kind::topGPUApps}); }
std::vector<SectionTile> GPUSection::tiles(bool live) const { return tilesOf(inputs, live, {Kind::neuralEngine}); }
bool GPUSection::shows(const MachineEntry& entry) {
  // Each test guards the next, so a missing snapshot or missing power ends the chain before it is
  // dereferenced. The section does not ask this itself; the full card does before adding it.
  return entry.snapshot && entry.snapshot->power && entry.snapshot->power->aneWatts;
}
std::vector<SectionTile> MemorySection::tiles(bool live) const {
  // The loaded-models tile always shows: its model has a state for every case (offline, off,
  // not installed, not running, nothing loaded), none that hides it.
  return tilesOf(inputs, live,
                 {Kind::memoryPressureGauge, Kind::memoryBreakdown, Kind::swap, Kind::topMemoryApps, Kind::loadedModels});
}
std::vector<SectionTile> DiskSection::tiles(bool live) const { return tilesOf(inputs, live, {Kind::topDiskApps}); }

// The section bodies share one path: read whether charts are live, choose the slots with tiles(),
// then let section() resolve and wrap them.
View CPUSection::body(BodyContext& cx) const { return section("CPU", "cpu", inputs, tiles(chartsLive(cx))); }
View GPUAppsSection::body(BodyContext& cx) const { return section("GPU", "custom.graphics.card", inputs, tiles(chartsLive(cx))); }
View GPUSection::body(BodyContext& cx) const { return section("Neural Engine", "brain", inputs, tiles(chartsLive(cx))); }
View MemorySection::body(BodyContext& cx) const {
  return section("Memory", symbolName(StatKind::memoryUsed), inputs, tiles(chartsLive(cx)));
}
View DiskSection::body(BodyContext& cx) const { return section("Disk", "internaldrive", inputs, tiles(chartsLive(cx))); }

}  // namespace vorbel
