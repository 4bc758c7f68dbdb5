#include "Vorbel/Screenshots/CoreTileScreenshots.h"

#include "MonitorUI/Controls/AppIconProviding.h"
#include "MonitorUI/CoreTiles/Tile06CoreMosaic.h"
#include "MonitorUI/CoreTiles/Tile10CoreTypeSplit.h"
#include "MonitorUI/CoreTiles/Tile11CoreTimeline.h"
#include "MonitorUI/CoreTiles/Tile12PerCoreBars.h"
#include "MonitorUI/CoreTiles/Tile13PerCoreLines.h"
#include "MonitorUI/CoreTiles/Tile14TopApps.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Desktop/AppIcons/AppIconWorkspace.h"

#include <algorithm>
#include <array>
#include <functional>

namespace vorbel::CoreTileScreenshots {
namespace {

constexpr std::array<double, 6> kSuperLoads{38, 14, 46, 10, 26, 18};
constexpr std::array<double, 12> kOtherLoads{12, 16, 8, 22, 14, 9, 15, 7, 19, 11, 13, 16};
const std::vector<std::pair<std::string, double>> kSampleApps{
    {"Google Chrome", 31}, {"Xcode", 14}, {"Ollama", 7}, {"Finder", 3}, {"Music", 2}};

bool isFinal(const MetricsSnapshot& s) { return s.timestamp == MockHistory::referenceDate(); }

// Seconds before the reference instant.
double ageOf(const MetricsSnapshot& s) {
  return std::chrono::duration<double>(MockHistory::referenceDate() - s.timestamp).count();
}

// The icons of installed apps by their ids, from the desktop's own entries.
class InstalledAppIcons final : public AppIconProviding {
 public:
  AppIcon icon(const std::optional<std::string>& bundleID, std::int32_t) override {
    if (!bundleID) return nullptr;
    const std::optional<std::filesystem::path> app = workspace_.installedApp(*bundleID);
    if (!app) return nullptr;
    QImage image = workspace_.iconForApp(*app);
    return image.isNull() ? nullptr : std::make_shared<const QImage>(std::move(image));
  }

 private:
  DesktopAppIcons workspace_ = DesktopAppIcons::standard();
};

InstalledAppIcons& installedIcons() {
  static InstalledAppIcons icons;
  return icons;
}

// A card tile: 344 points wide on the dropdown's background.
struct CPUTileShot {
  std::shared_ptr<const MockHistory> history;
  std::function<View(const MockHistory&)> tile;
  View body(BodyContext& cx) const {
    const Theme::Colors& c = Theme::colors(cx.environment());
    return tile(*history)
        .frame(FixedFrame{.width = 344})
        .padding(16)
        .background(c.dropdownBg)
        .background(Color::black());
  }
};

// A detail tile: 928 points wide on a card inside a chart well, dark.
struct CoresTileShot {
  View tile;
  View body(BodyContext& cx) const {
    const Theme::Colors& c = Theme::colors(ColorScheme::dark);
    (void)cx;
    return tile.frame(FixedFrame{.width = 928}).padding(16).background(c.cardBg).background(c.chartWell).colorScheme(ColorScheme::dark);
  }
};

std::shared_ptr<const MockHistory> historyWith(MockHistory::Adjust adjust) {
  return std::make_shared<const MockHistory>(MockHistory::standardSeed, adjust);
}

const std::shared_ptr<const MockHistory>& sampleHistory() {
  static const auto h = historyWith(sampleReadings);
  return h;
}
const std::shared_ptr<const MockHistory>& measuringHistory() {
  static const auto h = historyWith(measuring);
  return h;
}
const std::shared_ptr<const MockHistory>& plainHistory() {
  static const auto h = historyWith({});
  return h;
}
const std::shared_ptr<const MockHistory>& gapHistory() {
  static const auto h = historyWith(gaps);
  return h;
}

using TileOf = std::function<View(const MockHistory&)>;

View mosaic(const MockHistory& h) { return Tile06CoreMosaic{h.entry, LabelMode::both}; }
View split(const MockHistory& h) { return Tile10CoreTypeSplit{h.entry, h.store, LabelMode::both}; }
View bars(const MockHistory& h) { return Tile12PerCoreBars{h.entry, h.store, LabelMode::both}; }
View apps(const MockHistory& h) { return Tile14TopApps{h.entry, &installedIcons(), LabelMode::both}; }

ScreenshotEntry cardShot(std::string file, const std::shared_ptr<const MockHistory>& history, TileOf tile) {
  return {std::move(file), CPUTileShot{history, std::move(tile)}, std::nullopt};
}

std::shared_ptr<const MockHistory> threeKindsShared() {
  static const auto h = historyWith(threeKinds);
  return h;
}

}  // namespace

std::optional<MetricsSnapshot> sampleReadings(MetricsSnapshot s) {
  if (!isFinal(s)) return s;
  if (s.cpu) {
    std::vector<CoreStats>& list = s.cpu->cores;
    std::sort(list.begin(), list.end(), [](const CoreStats& a, const CoreStats& b) { return a.index < b.index; });
    std::size_t superAt = 0, otherAt = 0;
    for (CoreStats& core : list) {
      const bool isSuper = core.type == CoreType::superCore;
      std::size_t& at = isSuper ? superAt : otherAt;
      const double value = isSuper ? (at < kSuperLoads.size() ? kSuperLoads[at] : 0) : (at < kOtherLoads.size() ? kOtherLoads[at] : 0);
      ++at;
      core.load = value / 100;
    }
  }
  if (s.processes) {
    std::vector<ProcessUsage> kept;
    for (ProcessUsage app : s.processes->topByCPU) {
      const auto sample = std::find_if(kSampleApps.begin(), kSampleApps.end(), [&](const auto& a) { return a.first == app.name; });
      if (sample == kSampleApps.end()) continue;
      app.cpuPercent = sample->second;
      kept.push_back(std::move(app));
    }
    std::stable_sort(kept.begin(), kept.end(), [](const ProcessUsage& a, const ProcessUsage& b) { return a.cpuPercent > b.cpuPercent; });
    s.processes->topByCPU = std::move(kept);
  }
  return s;
}

std::optional<MetricsSnapshot> measuring(MetricsSnapshot s) {
  if (!isFinal(s)) return s;
  if (s.cpu) s.cpu->cores.clear();
  if (s.processes) s.processes->topByCPU.clear();
  return s;
}

std::optional<MetricsSnapshot> gaps(MetricsSnapshot s) {
  const double age = ageOf(s);
  if ((age >= 100 && age < 140) || (age >= 20 && age < 28)) return std::nullopt;
  return s;
}

std::optional<MetricsSnapshot> threeKinds(MetricsSnapshot s) {
  std::vector<CoreStats> kept;
  if (s.cpu) {
    for (const CoreStats& core : s.cpu->cores) {
      if (kept.size() == 12) break;
      const CoreType type = core.index <= 5 ? CoreType::efficiencyCore : core.index <= 7 ? CoreType::superCore : CoreType::performanceCore;
      kept.push_back({core.index, type, core.load, std::nullopt});
    }
  }
  s.cpu = CPUStats{std::move(kept), {}};
  return s;
}

const MockHistory& threeKindsHistory() { return *threeKindsShared(); }

const MachineEntry& threeKindsEntry() {
  static const MachineEntry entry = [] {
    MachineEntry e = threeKindsHistory().entry;
    e.info = MachineInfo{MachineID::thisMac(), "m6 mini", "Mac mini \u00B7 M6",
                         ChipProfile::matching("M6", {{"Super", 2}, {"Performance", 4}, {"Efficiency", 6}}, 12)};
    return e;
  }();
  return entry;
}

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
    std::vector<CoreStats>& list = e.snapshot->cpu->cores;
    if (list.size() > 12) list.resize(12);
    for (CoreStats& core : list) core.type = CoreType::general;
  }
  return e;
}

const ScreenshotEntries& cpuSectionEntries() {
  static const ScreenshotEntries list = [] {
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
        cardShot("tile-06-core-mosaic-three-kinds.png", threeKindsShared(),
                 [](const MockHistory&) { return View(Tile06CoreMosaic{threeKindsEntry(), LabelMode::both}); }),
        cardShot("tile-10-core-type-split-three-kinds.png", threeKindsShared(),
                 threeKindsTile([](const MachineEntry& e, const auto& store) { return View(Tile10CoreTypeSplit{e, store, LabelMode::both}); })),
        cardShot("tile-12-per-core-bars-three-kinds.png", threeKindsShared(),
                 threeKindsTile([](const MachineEntry& e, const auto& store) { return View(Tile12PerCoreBars{e, store, LabelMode::both}); })),
    };
  }();
  return list;
}

const ScreenshotEntries& coreTileEntries() {
  static const ScreenshotEntries list = [] {
    const auto shot = [](std::string file, View tile) { return ScreenshotEntry{std::move(file), CoresTileShot{std::move(tile)}, std::nullopt}; };
    const MockHistory& plain = *plainHistory();
    const MockHistory& gap = *gapHistory();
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

const ScreenshotEntries& entries() {
  static const ScreenshotEntries all = [] {
    ScreenshotEntries joined = coreTileEntries();
    const ScreenshotEntries& cpu = cpuSectionEntries();
    joined.insert(joined.end(), cpu.begin(), cpu.end());
    return joined;
  }();
  return all;
}

}  // namespace vorbel::CoreTileScreenshots
