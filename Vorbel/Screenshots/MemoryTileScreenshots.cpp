/*
 * Builds the tile pictures by running the mock machine's history through small adjust functions
 * and framing a tile drawn from the result. An adjust gets a sample by value and returns it
 * changed, or returns nullopt to leave a gap in the history. Tiles of the present take only the
 * history's entry, while those that draw the past take its store too. The finished entries land in
 * two lists, which are built on first request and then kept. The histories share one seed, so
 * pictures of the same tile differ only through the adjust or the environment they are given.
 */
#include "Vorbel/Screenshots/MemoryTileScreenshots.h"

#include "MockSource/MockHistory.h"
#include "MonitorUI/Controls/AppIconProviding.h"
#include "MonitorUI/MemoryTiles/Tile20LoadedModels.h"
#include "MonitorUI/MemoryTiles/Tile21MemoryPressureBand.h"
#include "MonitorUI/MemoryTiles/Tile21MemoryPressureGauge.h"
#include "MonitorUI/MemoryTiles/Tile22MemoryBreakdown.h"
#include "MonitorUI/MemoryTiles/Tile23Swap.h"
#include "MonitorUI/MemoryTiles/Tile25MemoryTimeline.h"
#include "MonitorUI/MemoryTiles/TopAppsTiles.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "ZidedezUzar/LocalAI/LoadedModelGroup.h"

#include <cmath>

namespace vorbel::MemoryTileScreenshots {
namespace {

constexpr double GiB = 1073741824.0;
using Adjust = MockHistory::Adjust;

// Seconds from a sample to the reference instant.
double age(const MetricsSnapshot& s) {
  // Grows into the past: 0 at the reference instant, 60 for a sample one minute older. The shapes
  // below are written in this age, so larger numbers lie further back.
  return std::chrono::duration<double>(MockHistory::referenceDate() - s.timestamp).count();
}

// The pictures hold no installed apps: every row shows its placeholder.
class NoAppIcons final : public AppIconProviding {
 public:
  AppIcon icon(const std::optional<std::string>&, std::int32_t) override { return nullptr; }
};
AppIconProviding* icons() {
  // A function-local static, so the pointer given to the tiles stays valid after the list is
  // built.
  static NoAppIcons none;
  return &none;
}

// The tile `width` wide, padded 16 on every side, on the card's ground over the dropdown's
// (card tiles) or the chart well's (section backdrops).
struct TileFrame {
  View tile;
  double width = 344;
  bool onDropdown = true;
  View body(BodyContext& cx) const {
    const Theme::Colors& c = Theme::colors(cx.environment());
    // The padding comes before the backgrounds so that they cover it too: a 344 wide tile gives a
    // card 376 wide, and a 928 wide one gives 960. The second background lies behind the first.
    return tile.frame(FixedFrame{.width = width}).padding(16).background(c.cardBg).background(onDropdown ? c.dropdownBg : c.chartWell);
  }
  bool operator==(const TileFrame&) const = default;
};
View cardTile(View tile) { return TileFrame{std::move(tile), 344, true}; }
View sectionBackdrop(double width, View tile) { return TileFrame{std::move(tile), width, false}; }

// Changes only the sample stamped exactly at the reference instant, and leaves the rest of the
// history as the mock made it. A sample without a memory part passes through untouched.
Adjust finalSample(std::function<void(MemoryStats&)> change) {
  return [change](MetricsSnapshot s) -> std::optional<MetricsSnapshot> {
    if (age(s) == 0 && s.memory) change(*s.memory);
    return s;
  };
}

// Over the live five minutes: a broad rise 140 s back with a sharp peak 128 s back, a 6 s gap
// 40 s back, normal pressure elsewhere.
std::optional<MetricsSnapshot> bandShape(MetricsSnapshot s) {
  const double a = age(s);
  // Samples of 300 s or older keep the mock's own values.
  if (a >= 300) return s;
  // Half open: a sample 40 s back is dropped, one 46 s back is kept. The test comes before the
  // memory check, so the gap also takes samples without memory.
  if (a >= 40 && a < 46) return std::nullopt;
  if (!s.memory) return s;
  // Two bell curves over a base with a slight ripple. At 140 s back the broad one gives about
  // 0.73, which is warn; at 128 s back it still adds 0.40 and the sharp one 0.20, about 0.86 in
  // all, which is critical. Without the sharp curve the sum cannot pass 0.74, so critical needs
  // both. The sum stays between 0.22 and 0.94.
  const double d = 0.24 + 0.02 * std::sin(a / 9) + 0.48 * std::exp(-std::pow((a - 140) / 28, 2)) +
                   0.2 * std::exp(-std::pow((a - 128) / 6, 2));
  s.memory->pressure = d;
  // The level comes from the same value as the pressure, so the two agree. The higher limit has to
  // be tested first, or 0.86 would stop at warn.
  s.memory->pressureLevel = d >= 0.8 ? MemoryPressureLevel::critical
                            : d >= 0.62 ? MemoryPressureLevel::warn
                                        : MemoryPressureLevel::normal;
  return s;
}

// The longer counterpart of bandShape, counted in minutes: one rise centred 25 minutes back and a
// two-minute gap that starts 47.5 minutes back.
std::optional<MetricsSnapshot> timelineShape(MetricsSnapshot s) {
  const double m = age(s) / 60;
  if (m >= 47.5 && m < 49.5) return std::nullopt;
  if (!s.memory) return s;
  // The bump e is 1 at 25 minutes back and drives used memory, pressure and level together. At its
  // top, pressure is 0.84 and used memory about 39.7 GiB, since the slow wave takes 1.3 GiB off
  // there.
  const double e = std::exp(-std::pow((m - 25) / 3.2, 2));
  s.memory->usedBytes = std::uint64_t(std::floor((30 + 2 * std::sin((m + 2) / 7) + 11 * e) * GiB));
  s.memory->pressure = 0.24 + 0.6 * e;
  // These limits apply to the bump, not to the pressure as in bandShape. Above 0.8 means a
  // pressure above 0.72, about 1.5 minutes either side of the centre; above 0.3 means a pressure
  // above 0.42, about 3.5 minutes either side.
  s.memory->pressureLevel = e > 0.8 ? MemoryPressureLevel::critical
                            : e > 0.3 ? MemoryPressureLevel::warn
                                      : MemoryPressureLevel::normal;
  return s;
}

// Swap use climbs in a straight line from nothing at 240 s back to the peak at 60 s back, then
// holds.
Adjust swapPeak(double peakGiB) {
  return [peakGiB](MetricsSnapshot s) -> std::optional<MetricsSnapshot> {
    // 150 s back gives (240 - 150) / 180 = 0.5, so a peak of 2.6 GiB stands at 1.3 GiB there. The
    // clamp keeps older samples at 0 and newer ones at 1.
    const double f = std::clamp((240 - age(s)) / 180, 0.0, 1.0);
    const auto used = std::uint64_t(std::floor(peakGiB * f * GiB));
    // The total is 4 GiB as soon as a single byte is used and 0 before that, so a peak of 0 gives
    // a machine with no swap at all.
    s.swap = SwapStats{.usedBytes = used, .totalBytes = used > 0 ? std::uint64_t(4 * GiB) : 0};
    return s;
  };
}

OllamaModel fixture(std::string name, std::uint64_t size, std::uint64_t gpu) {
  return OllamaModel{.name = std::move(name), .sizeBytes = size, .vramBytes = gpu};
}

// Gives every sample the same Ollama state. Nullopt models remove the Ollama part, while an empty
// list keeps the part with nothing loaded; the two are drawn as different states. The lambda holds
// copies because it runs once per sample.
Adjust ollama(std::optional<std::vector<OllamaModel>> models, std::optional<OllamaAbsence> absence) {
  return [models, absence](MetricsSnapshot s) -> std::optional<MetricsSnapshot> {
    s.ollama = models ? std::optional(OllamaStats{.models = *models}.withNeutralNames()) : std::nullopt;
    s.ollamaAbsence = absence;
    return s;
  };
}

std::optional<MetricsSnapshot> tight(MetricsSnapshot s) {
  // The first model has 14.5 of its 19 GiB in GPU memory, which leaves 4.5 GiB outside it; the
  // second is wholly inside.
  s.ollama = OllamaStats{.models = {fixture("qwen3:32b", 19 * std::uint64_t(GiB), std::uint64_t(14.5 * GiB)),
                                    fixture("llama3.1:8b", 6 * std::uint64_t(GiB), 6 * std::uint64_t(GiB))}}
                 .withNeutralNames();
  return s;
}

std::optional<MetricsSnapshot> keepFree(MetricsSnapshot s) {
  s.ollama = OllamaStats{.models = {fixture("model-1", 5261334937, 5261334937), fixture("model-2", 27702539059, 27702539059)}};
  // Leaves 3.2 GiB of the total unused and counts all used memory as app memory. The subtraction
  // is unsigned, so the mock's total must be at least that large or it would wrap.
  if (s.memory) s.memory->usedBytes = s.memory->appBytes = s.memory->totalBytes - 3435973836;
  return s;
}

// One Ollama model beside two idle runners, the second holding a model whose sizes are both 0. The
// names are left empty, and the finished sample goes through withNeutralModelNames last, once both
// parts are in place.
std::optional<MetricsSnapshot> runners(MetricsSnapshot s) {
  s.ollama = OllamaStats{.models = {fixture("", 6 * std::uint64_t(GiB), 6 * std::uint64_t(GiB))}};
  s.runners = std::vector<RunnerState>{
      {.kind = RunnerKind::llamaServer, .status = RunnerStatus::idle,
       .models = {fixture("", 30 * std::uint64_t(GiB), 30 * std::uint64_t(GiB))}},
      {.kind = RunnerKind::mlxVlm, .status = RunnerStatus::idle, .models = {fixture("", 0, 0)}}};
  return withNeutralModelNames(s);
}

// For tiles that need only the present: the history is made, its entry taken and the rest dropped.
// Without an adjust the mock's samples are used as they come.
MachineEntry entryOf(const Adjust& adjust = {}) { return MockHistory(MockHistory::standardSeed, adjust).entry; }

ScreenshotEntry loadedModels(std::string file, const Adjust& adjust, std::function<View(View)> environment = {}) {
  View tile = Tile20LoadedModels{entryOf(adjust), LabelMode::both};
  // Applied to the bare tile, before cardTile wraps it, so the value reaches the tile and not the
  // frame around it. An empty function leaves the tile as it is.
  if (environment) tile = environment(tile);
  return {std::move(file), cardTile(tile), std::nullopt};
}

ScreenshotEntries buildMemoryTiles() {
  // Kept as a local because the tile needs the entry and the store of the same history.
  const MockHistory timeline(MockHistory::standardSeed, timelineShape);
  const MockHistory band(MockHistory::standardSeed, bandShape);
  return ScreenshotEntries{
      {"tile-21-gauge.png",
       sectionBackdrop(344, Tile21MemoryPressureGauge{entryOf(finalSample([](MemoryStats& m) { m.pressure = 0.24; })),
                                                      LabelMode::both}),
       std::nullopt},
      {"tile-21-gauge-warm.png",
       sectionBackdrop(344, Tile21MemoryPressureGauge{entryOf(finalSample([](MemoryStats& m) {
                                                        // Both fields are set because nothing here derives
                                                        // one from the other: a pressure of 0.66 alone would
                                                        // keep the level the mock gave the sample.
                                                        m.pressureLevel = MemoryPressureLevel::warn;
                                                        m.pressure = 0.66;
                                                      })),
                                                      LabelMode::both}),
       std::nullopt},
      {"tile-21-band.png", sectionBackdrop(928, Tile21MemoryPressureBand{band.entry, band.store}), std::nullopt},
      {"tile-25-timeline.png", sectionBackdrop(928, Tile25MemoryTimeline{timeline.entry, timeline.store}), std::nullopt},
  };
}

ScreenshotEntries buildMachineTiles() {
  // Stands in for opening the app: it reports success at once and launches nothing.
  const OpenOllamaAction started = [](std::function<void(OllamaLaunchResult)> done) { done(OllamaLaunchResult::started); };
  ScreenshotEntries list{
      loadedModels("tile-20-loaded-models.png", {}),
      loadedModels("tile-20-loaded-models-tight.png", tight),
      loadedModels("tile-20-loaded-models-keep-free.png", keepFree),
      loadedModels("tile-20-loaded-models-runners.png", runners),
      loadedModels("tile-20-loaded-models-rule-changed.png", keepFree,
                   [](View v) { return v.environment<FitRuleKey>(FitRule(70, 3)); }),
      loadedModels("tile-20-loaded-models-nothing-loaded.png", ollama(std::vector<OllamaModel>{}, std::nullopt)),
      loadedModels("tile-20-loaded-models-not-running.png", ollama(std::nullopt, OllamaAbsence::appNotRunning),
                   [started](View v) { return v.environment<OpenOllamaKey>(started); }),
      loadedModels("tile-20-loaded-models-command-not-running.png", ollama(std::nullopt, OllamaAbsence::commandNotRunning)),
      loadedModels("tile-20-loaded-models-not-installed.png", ollama(std::nullopt, OllamaAbsence::notInstalled)),
      loadedModels("tile-20-loaded-models-off.png", ollama(std::nullopt, OllamaAbsence::off)),
      {"tile-22-memory-breakdown.png", cardTile(Tile22MemoryBreakdown{entryOf(), LabelMode::both}), std::nullopt},
  };
  // Peaks in GiB against the 4 GiB total of swapPeak: 1.2 is 30% used and 2.6 is 65%. The first
  // pair spells out its type so that the braces after it can follow.
  for (const auto& [file, peak] : {std::pair{"tile-23-swap.png", 0.0}, {"tile-23-swap-warm.png", 1.2}, {"tile-23-swap-hot.png", 2.6}}) {
    const MockHistory swap(MockHistory::standardSeed, swapPeak(peak));
    list.push_back({file, cardTile(Tile23Swap{swap.entry, swap.store, LabelMode::both}), std::nullopt});
  }
  list.push_back({"tile-24-top-memory-apps.png", cardTile(Tile24TopMemoryApps{entryOf(), icons(), LabelMode::both}), std::nullopt});
  list.push_back({"tile-26-top-disk-apps.png", cardTile(Tile26TopDiskApps{entryOf(), icons(), LabelMode::both}), std::nullopt});
  list.push_back({"tile-27-top-gpu-apps.png", cardTile(Tile27TopGPUApps{entryOf(), icons(), LabelMode::both}), std::nullopt});
  return list;
}

}  // namespace

const ScreenshotEntries& memoryTileEntries() {
  // Built once, on the first call; later calls return the same list. The two lists are separate,
  // so asking for one does not build the histories of the other.
  static const ScreenshotEntries list = buildMemoryTiles();
  return list;
}

const ScreenshotEntries& machineTileEntries() {
  static const ScreenshotEntries list = buildMachineTiles();
  return list;
}

}  // namespace vorbel::MemoryTileScreenshots
