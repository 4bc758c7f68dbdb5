/*
 * Prepares made-up CPU histories and pairs them with tiles as named screenshot entries. The
 * adjusting functions each receive one snapshot at a time while a MockHistory is built and return
 * it unchanged, altered, or not at all. Each resulting history is cached in a function-local
 * static, so tiles that share a scene also share its data. The card entries keep a function that
 * makes the tile from a history, while the core tile entries hold finished views.
 */
#include "Vorbel/Screenshots/CoreTileScreenshots.h"

#include "MonitorUI/CoreTiles/Tile06CoreMosaic.h"
#include "MonitorUI/CoreTiles/Tile10CoreTypeSplit.h"
#include "MonitorUI/CoreTiles/Tile11CoreTimeline.h"
#include "MonitorUI/CoreTiles/Tile12PerCoreBars.h"
#include "MonitorUI/CoreTiles/Tile13PerCoreLines.h"
#include "MonitorUI/CoreTiles/Tile14TopApps.h"
#include "Vorbel/Screenshots/TileScreenshotFrames.h"

#include <algorithm>
#include <array>
#include <functional>

namespace vorbel::CoreTileScreenshots {
namespace {

// Loads in percent, handed out by a core's rank among its own kind, not by its overall index.
constexpr std::array<double, 6> kSuperLoads{38, 14, 46, 10, 26, 18};
constexpr std::array<double, 12> kOtherLoads{12, 16, 8, 22, 14, 9, 15, 7, 19, 11, 13, 16};
// Names must match the made-up history's process names exactly, since sampleReadings drops any app
// it cannot find here.
const std::vector<std::pair<std::string, double>> kSampleApps{
    {"Google Chrome", 31}, {"Xcode", 14}, {"Ollama", 7}, {"Finder", 3}, {"Music", 2}};

// True only for the snapshot taken at the reference instant, the one that sampleReadings and
// measuring alter.
bool isFinal(const MetricsSnapshot& s) { return s.timestamp == MockHistory::referenceDate(); }

// Seconds before the reference instant.
double ageOf(const MetricsSnapshot& s) {
  return std::chrono::duration<double>(MockHistory::referenceDate() - s.timestamp).count();
}

// Built on the first call and then reused; the adjustment runs only during that construction.
const MockHistory& sampleHistory() {
  static const MockHistory h(MockHistory::standardSeed, sampleReadings);
  return h;
}
const MockHistory& measuringHistory() {
  static const MockHistory h(MockHistory::standardSeed, measuring);
  return h;
}
const MockHistory& plainHistory() {
  static const MockHistory h(MockHistory::standardSeed);
  return h;
}
const MockHistory& gapHistory() {
  static const MockHistory h(MockHistory::standardSeed, gaps);
  return h;
}

using TileOf = std::function<View(const MockHistory&)>;

View mosaic(const MockHistory& h) { return Tile06CoreMosaic{h.entry, LabelMode::both}; }
View split(const MockHistory& h) { return Tile10CoreTypeSplit{h.entry, h.store, LabelMode::both}; }
View bars(const MockHistory& h) { return Tile12PerCoreBars{h.entry, h.store, LabelMode::both}; }
View apps(const MockHistory& h) { return Tile14TopApps{h.entry, InstalledAppIcons::shared(), LabelMode::both}; }

ScreenshotEntry cardShot(std::string file, const MockHistory& history, TileOf tile) {
  return {std::move(file), CPUTileShot{history, std::move(tile)}, std::nullopt};
}

}  // namespace

// Gives the final snapshot fixed readings and leaves the earlier ones as generated. Whichever
// cores come first, the first super core gets 38 and so a load of 0.38, and the third core of any
// other kind gets 8, so 0.08. Cores beyond the end of their table get 0.
std::optional<MetricsSnapshot> sampleReadings(MetricsSnapshot s) {
  if (!isFinal(s)) return s;
  if (s.cpu) {
    std::vector<CoreStats>& list = s.cpu->cores;
    // Ranks are counted in list order, so the cores must be in index order before the loads are
    // handed out.
    std::sort(list.begin(), list.end(), [](const CoreStats& a, const CoreStats& b) { return a.index < b.index; });
    std::size_t superAt = 0, otherAt = 0;
    for (CoreStats& core : list) {
      const bool isSuper = core.type == CoreType::superCore;
      // Each kind has its own counter, so super cores lying between the others do not shift the
      // others' loads.
      std::size_t& at = isSuper ? superAt : otherAt;
      const double value = isSuper ? (at < kSuperLoads.size() ? kSuperLoads[at] : 0) : (at < kOtherLoads.size() ? kOtherLoads[at] : 0);
      ++at;
      core.load = value / 100;
    }
  }
  if (s.processes) {
    std::vector<ProcessUsage> kept;
    // Taken by value, because each app is changed and moved into the new list while the old one is
    // still being read.
    for (ProcessUsage app : s.processes->topByCPU) {
      const auto sample = std::find_if(kSampleApps.begin(), kSampleApps.end(), [&](const auto& a) { return a.first == app.name; });
      if (sample == kSampleApps.end()) continue;
      app.cpuPercent = sample->second;
      kept.push_back(std::move(app));
    }
    // The new percentages need not follow the old order, so the list is sorted again with the
    // highest first; equal values keep their order.
    std::stable_sort(kept.begin(), kept.end(), [](const ProcessUsage& a, const ProcessUsage& b) { return a.cpuPercent > b.cpuPercent; });
    s.processes->topByCPU = std::move(kept);
  }
  return s;
}

// Empties the core and process lists of the final snapshot but keeps cpu and processes themselves
// present. The earlier snapshots keep their readings, so the history behind the tile stays filled.
std::optional<MetricsSnapshot> measuring(MetricsSnapshot s) {
  if (!isFinal(s)) return s;
  if (s.cpu) s.cpu->cores.clear();
  if (s.processes) s.processes->topByCPU.clear();
  return s;
}

std::optional<MetricsSnapshot> gaps(MetricsSnapshot s) {
  const double age = ageOf(s);
  // Cuts two holes, 40 and 8 seconds long. Both ranges include their lower end and exclude the
  // upper one: a snapshot 100 seconds old is dropped, one 140 seconds old is kept. The final
  // snapshot has age 0 and always survives.
  if ((age >= 100 && age < 140) || (age >= 20 && age < 28)) return std::nullopt;
  return s;
}

// Works on a copy, so the caller's entry stays as it was. The chip loses its counts per kind and
// keeps only a total of 12, and the core list is brought in line with that.
MachineEntry oneKindEntry(const MachineEntry& entry) {
  MachineEntry e = entry;
  ChipProfile chip = ChipProfile::m5Pro();
  chip.name = "One kind";
  chip.gpuLimitWatts = std::nullopt;
  chip.superCores = chip.performanceCores = chip.efficiencyCores = std::nullopt;
  chip.totalCores = 12;
  chip.superFullSpeedMHz = std::nullopt;
  chip.gpuWorkingSetBytes = std::nullopt;
  e.info = MachineInfo{MachineID::thisMac(), entry.info.name, entry.info.detail, chip};
  if (e.snapshot && e.snapshot->cpu) {
    std::vector<CoreStats>& list = e.snapshot.edit().cpu->cores;
    // With 18 cores the last six would go; a list of 12 or fewer keeps its length.
    if (list.size() > 12) list.resize(12);
    for (CoreStats& core : list) core.type = CoreType::general;
  }
  return e;
}

// The one-kind tile gets no store, because the history passed to it was made for the unchanged
// entry and not for the altered one.
const ScreenshotEntries& cpuSectionEntries() {
  static const ScreenshotEntries list = [] {
    // Wraps a tile maker so that it uses threeKindsEntry() in place of the history's own entry,
    // while the store still comes from the history passed in.
    const auto threeKindsTile = [](auto make) {
      return [make](const MockHistory& h) { return make(threeKindsEntry(), h.store); };
    };
    return ScreenshotEntries{
        cardShot("tile-06-core-mosaic.png", sampleHistory(), mosaic),
        cardShot("tile-10-core-type-split.png", sampleHistory(), split),
        cardShot("tile-12-per-core-bars.png", sampleHistory(), bars),
        cardShot("tile-14-top-apps.png", sampleHistory(), apps),
        cardShot("tile-06-core-mosaic-measuring.png", measuringHistory(), mosaic),
        cardShot("tile-12-per-core-bars-measuring.png", measuringHistory(), bars),
        cardShot("tile-14-top-apps-measuring.png", measuringHistory(), apps),
        cardShot("tile-10-core-type-split-one-kind.png", sampleHistory(),
                 [](const MockHistory& h) { return View(Tile10CoreTypeSplit{oneKindEntry(h.entry), nullptr, LabelMode::both}); }),
        cardShot("tile-06-core-mosaic-three-kinds.png", threeKindsHistory(),
                 [](const MockHistory&) { return View(Tile06CoreMosaic{threeKindsEntry(), LabelMode::both}); }),
        cardShot("tile-10-core-type-split-three-kinds.png", threeKindsHistory(),
                 threeKindsTile([](const MachineEntry& e, const auto& store) { return View(Tile10CoreTypeSplit{e, store, LabelMode::both}); })),
        cardShot("tile-12-per-core-bars-three-kinds.png", threeKindsHistory(),
                 threeKindsTile([](const MachineEntry& e, const auto& store) { return View(Tile12PerCoreBars{e, store, LabelMode::both}); })),
    };
  }();
  return list;
}

const ScreenshotEntries& coreTileEntries() {
  static const ScreenshotEntries list = [] {
    // Takes a finished view, so these tiles are created together with the list and not when a
    // picture is drawn.
    const auto shot = [](std::string file, View tile) { return ScreenshotEntry{std::move(file), CoresTileShot{std::move(tile)}, std::nullopt}; };
    const MockHistory& plain = plainHistory();
    const MockHistory& gap = gapHistory();
    const auto& three = threeKindsHistory().store;
    return ScreenshotEntries{
        shot("tile-11-core-timeline.png", Tile11CoreTimeline{plain.entry, plain.store}),
        shot("tile-11-core-timeline-gap.png", Tile11CoreTimeline{gap.entry, gap.store}),
        shot("tile-13-per-core-lines.png", Tile13PerCoreLines{plain.entry, plain.store}),
        shot("tile-13-per-core-lines-gap.png", Tile13PerCoreLines{gap.entry, gap.store}),
        shot("tile-11-core-timeline-three-kinds.png", Tile11CoreTimeline{threeKindsEntry(), three}),
        shot("tile-13-per-core-lines-three-kinds.png", Tile13PerCoreLines{threeKindsEntry(), three}),
    };
  }();
  return list;
}

}  // namespace vorbel::CoreTileScreenshots
