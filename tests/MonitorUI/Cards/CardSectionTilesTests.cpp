// The expanded card's detail tiles hold only what they show, so that a sample which leaves a
// tile's figures alone leaves the tile equal and its views are neither built nor walked again.
#include "MonitorUI/Cards/MachineCard.h"
#include "MonitorUI/CoreTiles/Tile14TopApps.h"
#include "MonitorUI/MemoryTiles/Tile20LoadedModels.h"
#include "MonitorUI/MemoryTiles/Tile21MemoryPressureGauge.h"
#include "MonitorUI/MemoryTiles/Tile22MemoryBreakdown.h"
#include "MonitorUI/MemoryTiles/TopAppsTiles.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/ViewKit/ViewGraph.h"

#include "../MachineFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vorbel {
namespace {

using namespace test_support;
using namespace std::chrono_literals;
constexpr std::uint64_t GiB = 1ull << 30;

ProcessUsage app(std::int32_t pid, std::string name) {
  return {.pid = pid, .name = std::move(name), .cpuPercent = 40, .memoryBytes = 2 * GiB, .diskReadBytesPerSecond = 3e6,
          .diskWriteBytesPerSecond = 1e6, .gpuShare = 0.1, .processCount = 2};
}

// A machine with a reading for every tile of the expanded card.
MachineEntry settledEntry() {
  MetricsSnapshot s = snapshotAt(0);
  s.cpu = CPUStats{cores(CoreType::performanceCore, 0, {0.2, 0.4, 0.6, 0.8}), {}};
  s.memory = MemoryStats{.pressureLevel = MemoryPressureLevel::normal, .pressure = 0.4, .totalBytes = 32 * GiB,
                         .usedBytes = 20 * GiB, .appBytes = 14 * GiB, .wiredBytes = 4 * GiB, .compressedBytes = 2 * GiB,
                         .cachedBytes = 6 * GiB, .freeBytes = 6 * GiB};
  s.swap = SwapStats{.usedBytes = GiB, .totalBytes = 4 * GiB};
  s.network = NetworkStats{.bytesInPerSecond = 1000, .bytesOutPerSecond = 500};
  const std::vector<ProcessUsage> apps{app(1, "Editor"), app(2, "Browser"), app(3, "Mail")};
  s.processes = ProcessStats{.topByCPU = apps, .topByMemory = apps, .topByDisk = apps, .topByGPU = apps};
  s.ollama = OllamaStats{.models = {OllamaModel{.name = "qwen3:8b", .sizeBytes = 6 * GiB, .vramBytes = 6 * GiB}}};
  return liveEntry(s);
}

struct Change {
  const char* name;
  std::function<void(MachineEntry&)> change;
  std::set<std::string> differing;  // the tiles that show what changed
};

// A new sample as the board hands it on: its own time, heard a second later.
void newSample(MachineEntry& e) {
  e.snapshot.edit().timestamp += 1s;
  e.lastHeardAt = *e.lastHeardAt + 1s;
}

const std::vector<Change>& changes() {
  static const std::vector<Change> list{
      {"a newer sample", [](MachineEntry&) {}, {}},
      {"a core's load", [](MachineEntry& e) { e.snapshot.edit().cpu->cores[1].load = 0.9; }, {}},
      {"the network", [](MachineEntry& e) { e.snapshot.edit().network->bytesInPerSecond = 9e6; }, {}},
      {"the swap", [](MachineEntry& e) { e.snapshot.edit().swap->usedBytes = 2 * GiB; }, {}},
      {"the busiest app's CPU", [](MachineEntry& e) { e.snapshot.edit().processes->topByCPU[0].cpuPercent = 90; }, {"cpu apps"}},
      {"an app's memory", [](MachineEntry& e) { e.snapshot.edit().processes->topByMemory[1].memoryBytes = 5 * GiB; },
       {"memory apps"}},
      {"an app's writes", [](MachineEntry& e) { e.snapshot.edit().processes->topByDisk[2].diskWriteBytesPerSecond = 8e6; },
       {"disk apps"}},
      {"an app's GPU use", [](MachineEntry& e) { e.snapshot.edit().processes->topByGPU->at(0).gpuShare = 0.5; }, {"gpu apps"}},
      {"memory taken by an app",
       [](MachineEntry& e) {
         MemoryStats& m = *e.snapshot.edit().memory;
         m.usedBytes += 2 * GiB;
         m.appBytes += 2 * GiB;
         m.freeBytes -= 2 * GiB;
       },
       {"pressure gauge", "breakdown", "loaded models"}},
      {"the pressure", [](MachineEntry& e) { e.snapshot.edit().memory->pressure = 0.7; }, {"pressure gauge"}},
      {"the pressure level", [](MachineEntry& e) { e.snapshot.edit().memory->pressureLevel = MemoryPressureLevel::critical; },
       {"pressure gauge", "loaded models"}},
      {"memory moved to the cache",
       [](MachineEntry& e) {
         e.snapshot.edit().memory->cachedBytes += GiB;
         e.snapshot.edit().memory->freeBytes -= GiB;
       },
       {"breakdown"}},
      {"a model loaded",
       [](MachineEntry& e) { e.snapshot.edit().ollama->models.push_back({.name = "llama3:70b", .sizeBytes = 40 * GiB}); },
       {"loaded models"}},
      {"offline",
       [](MachineEntry& e) { e.status = MachineStatus::offline; },
       {"cpu apps", "memory apps", "disk apps", "gpu apps", "pressure gauge", "breakdown", "loaded models"}},
  };
  return list;
}

struct Tile {
  std::string name;
  std::function<View(const MachineEntry&)> make;
};

std::vector<Tile> tiles() {
  const LabelMode both = LabelMode::both;
  return {{"cpu apps", [=](const MachineEntry& e) { return View(Tile14TopApps{e, nullptr, both}); }},
          {"memory apps", [=](const MachineEntry& e) { return View(Tile24TopMemoryApps{e, nullptr, both}); }},
          {"disk apps", [=](const MachineEntry& e) { return View(Tile26TopDiskApps{e, nullptr, both}); }},
          {"gpu apps", [=](const MachineEntry& e) { return View(Tile27TopGPUApps{e, nullptr, both}); }},
          {"pressure gauge", [=](const MachineEntry& e) { return View(Tile21MemoryPressureGauge{e, both}); }},
          {"breakdown", [=](const MachineEntry& e) { return View(Tile22MemoryBreakdown{e, both}); }},
          {"loaded models", [=](const MachineEntry& e) { return View(Tile20LoadedModels{e, both}); }}};
}

// Every tile is compared as the section compares it, through its view: a newer sample alone,
// or a reading a tile does not show, leaves it equal; what it shows makes it differ.
TEST(CardSectionTiles, DifferOnlyWithWhatTheyShow) {
  const MachineEntry before = settledEntry();
  for (const Tile& tile : tiles()) {
    for (const Change& c : changes()) {
      MachineEntry after = before;
      newSample(after);
      c.change(after);
      EXPECT_EQ(!(tile.make(after) == tile.make(before)), c.differing.contains(tile.name)) << tile.name << ": " << c.name;
    }
  }
}

std::vector<std::string> spoken(const AccessibilityNode& node) {
  std::vector<std::string> out;
  if (!node.label.empty()) out.push_back(node.label + (node.value.empty() ? "" : " = " + node.value));
  for (const AccessibilityNode& child : node.children)
    for (std::string& s : spoken(child)) out.push_back(std::move(s));
  return out;
}

View expandedCard(const MachineEntry& entry) {
  MachineCard card{MachineCardModel::build(entry, {}, {}, *entry.lastHeardAt, LastSeenFormat{})};
  card.isExpanded = true;
  return card;
}

std::vector<std::string> spokenAfter(ViewGraph& graph, const View& view) {
  graph.update(view);
  graph.layout({376, 2400});
  return spoken(graph.accessibilityTree());
}

// The card kept open from sample to sample reads as one drawn afresh from the newest: a tile
// that kept its figures while one it shows changed would read as the sample before.
TEST(CardSectionTiles, AnOpenCardReadsAsOneMadeFromTheNewestSample) {
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  const MachineEntry before = settledEntry();
  for (const Change& c : changes()) {
    MachineEntry after = before;
    newSample(after);
    c.change(after);
    ViewGraph kept(env), fresh(env);
    const std::vector<std::string> earlier = spokenAfter(kept, expandedCard(before));
    const std::vector<std::string> now = spokenAfter(kept, expandedCard(after));
    EXPECT_EQ(now, spokenAfter(fresh, expandedCard(after))) << c.name;
    if (!c.differing.empty()) {
      EXPECT_NE(now, earlier) << c.name;
    }
  }
}

}  // namespace
}  // namespace vorbel

namespace vorbel {
namespace {

bool says(const std::vector<std::string>& spoken, const std::string& phrase) {
  return std::any_of(spoken.begin(), spoken.end(), [&](const std::string& s) { return s.find(phrase) != std::string::npos; });
}

// A loaded model's unload time counts down from each sample's time: a newer sample changes the
// loaded-models tile when the countdown's words change, and only then.
TEST(CardSectionTiles, AnUnloadCountdownMovesWithItsWords) {
  const auto tile = [](const MachineEntry& e) { return View(Tile20LoadedModels{e, LabelMode::both}).frame(FixedFrame{.width = 344}); };
  const auto unloadingIn = [](Duration left) {
    MachineEntry e = settledEntry();
    e.snapshot.edit().ollama->models[0].expiresAt = e.snapshot->timestamp + std::chrono::duration_cast<std::chrono::milliseconds>(left);
    return e;
  };
  MachineEntry before = unloadingIn(30s);
  MachineEntry after = before;
  newSample(after);
  ViewGraph graph(EnvironmentValues{});
  EXPECT_TRUE(says(spokenAfter(graph, tile(before)), "Unloads in 30 s"));
  EXPECT_TRUE(says(spokenAfter(graph, tile(after)), "Unloads in 29 s"));

  before = unloadingIn(10min);
  after = before;
  newSample(after);
  EXPECT_TRUE(tile(after) == tile(before));  // "Unloads in 10 min" both
  EXPECT_TRUE(says(spokenAfter(graph, tile(after)), "Unloads in 10 min"));
}

}  // namespace
}  // namespace vorbel
