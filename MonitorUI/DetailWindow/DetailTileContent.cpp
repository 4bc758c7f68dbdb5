/*
 * Maps a tile identifier to its title and its chart. detailTileChart is the single place where an
 * identifier selects a tile type; DetailTileContent calls it with its own members, while other
 * callers can pass references to data they already hold. Tiles receive the entry and history
 * unchanged, including an empty entry or null history, and some are wrapped in a note about the
 * range they cover.
 */
#include "MonitorUI/DetailWindow/DetailTileContent.h"

#include "MonitorUI/CoreTiles/Tile11CoreTimeline.h"
#include "MonitorUI/CoreTiles/Tile13PerCoreLines.h"
#include "MonitorUI/DetailWindow/HistoryRangeNote.h"
#include "MonitorUI/DetailWindow/SleepHoldsTile.h"
#include "MonitorUI/HistoryTiles/Tile02SmoothArea.h"
#include "MonitorUI/HistoryTiles/Tile03MirroredNetwork.h"
#include "MonitorUI/HistoryTiles/Tile04GhostLine.h"
#include "MonitorUI/HistoryTiles/Tile05HeatRibbon.h"
#include "MonitorUI/HistoryTiles/Tile09ThrottleChart.h"
#include "MonitorUI/HistoryTiles/Tile15PowerDraw.h"
#include "MonitorUI/HistoryTiles/Tile16GPUThrottleSpotter.h"
#include "MonitorUI/MemoryTiles/Tile21MemoryPressureBand.h"
#include "MonitorUI/MemoryTiles/Tile25MemoryTimeline.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Text.h"

#include <array>
#include <limits>

namespace vorbel {

namespace {

// An identifier outside the known tiles: its title on an empty well.
struct MissingTile {
  DetailTileID id;
  View body(BodyContext& cx) const {
    const Theme::Colors& c = Theme::colors(cx.environment());
    // Takes all the width offered and at least 160 pt of height, so the tile keeps a visible place
    // in the grid with only a title in it.
    return View(Text(title(id)).font(Font::system(13, FontWeight::medium)).foregroundStyle(c.text3))
        .frame(FlexibleFrame{.maxWidth = std::numeric_limits<double>::infinity(), .minHeight = 160})
        .background(c.chartWell);
  }
  bool operator==(const MissingTile&) const = default;
};

// Takes the finished tile by value and moves it into the modifier, so a note can go round any tile
// type without that type knowing of it.
View noted(View tile, HistoryRangeNote note) { return HistoryRangeNoteModifier{std::move(tile), std::move(note)}; }

}  // namespace

const std::string& title(DetailTileID id) {
  // Looked up by the identifier's numeric value, so the order must follow the enumeration: value 0
  // reads "CPU load" and value 12 the last title. Being static, the strings outlive every returned
  // reference.
  static const std::array<std::string, 13> titles{"CPU load",
                                                  "GPU active",
                                                  "Core load, all cores",
                                                  "Core load, each core",
                                                  "CPU slowdowns",
                                                  "GPU slowdowns",
                                                  "CPU temperature, 24 h",
                                                  "CPU temperature against yesterday",
                                                  "Memory pressure",
                                                  "Memory used",
                                                  "Network",
                                                  "Chip power",
                                                  "Keeping the computer awake"};
  return titles[static_cast<std::size_t>(id)];
}

View DetailTileContent::body() const { return detailTileChart(id, entry, history, sleepHolds); }

View detailTileChart(DetailTileID id, const std::optional<MachineEntry>& entry,
                     const std::shared_ptr<const HistoryStore>& history, const SleepHoldsReading& sleepHolds) {
  using ID = DetailTileID;
  const HistoryRangeNote liveOnly = HistoryRangeNote::liveOnly();
  switch (id) {
    // CPU and GPU load share one chart type and differ only in the chip part passed.
    case ID::cpuLoad: return Tile02SmoothArea(entry, history, {ChipPart::cpu});
    case ID::gpuLoad: return Tile02SmoothArea(entry, history, {ChipPart::gpu});
    case ID::coreLoadAll: return noted(Tile11CoreTimeline{entry, history}, liveOnly);
    // The note takes the window from the chart's own constant, so the two cannot drift apart.
    case ID::coreLoadEach: return noted(Tile13PerCoreLines{entry, history}, HistoryRangeNote::liveOnly(Tile13PerCoreLines::window));
    case ID::cpuSlowdowns: return noted(Tile09ThrottleSpotter{entry, history}, liveOnly);
    case ID::gpuSlowdowns: return noted(Tile16GPUThrottleSpotter{entry, history}, liveOnly);
    case ID::cpuTempRibbon:
      return noted(Tile05HeatRibbon(entry, history), HistoryRangeNote::fixed("24 h", HistoryRange::day));
    case ID::cpuTempVsYesterday:
      // No single history range is passed with this note, unlike the 24 h and 1 h tiles, which
      // name day and hour.
      return noted(Tile04GhostLine(entry, history), HistoryRangeNote::fixed("2 h, against yesterday", std::nullopt));
    case ID::memoryPressure: return Tile21MemoryPressureBand{entry, history};
    case ID::memoryUsed:
      return noted(Tile25MemoryTimeline{entry, history}, HistoryRangeNote::fixed("1 h", HistoryRange::hour));
    case ID::network: return Tile03MirroredNetwork(entry, history);
    case ID::chipPower: return Tile15PowerDraw(entry, history);
    // The one tile that uses neither entry nor history.
    case ID::sleepHolds: return SleepHoldsTile{sleepHolds};
  }
  // Reached when no case matches. The switch has no default, so a compiler that checks enumeration
  // coverage can report a new tile that lacks a case.
  return MissingTile{id};
}

}  // namespace vorbel
