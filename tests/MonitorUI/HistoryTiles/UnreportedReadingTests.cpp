// The history tiles on a machine that does not give a reading at all (no GPU counters, power
// meters or temperature sensors): a plain note in the chart's place, and no promise of data to
// come; the chip power card names only the parts the machine reads.
#include "MonitorUI/HistoryTiles/Tile02SmoothArea.h"
#include "MonitorUI/HistoryTiles/Tile04GhostLine.h"
#include "MonitorUI/HistoryTiles/Tile05HeatRibbon.h"
#include "MonitorUI/HistoryTiles/Tile15PowerDraw.h"
#include "MonitorUI/HistoryTiles/UnreportedReading.h"
#include "MonitorUI/MachineFixtures.h"
#include "Platform/ViewKit/Rendering.h"
#include "ZidedezUzar/History/HistoryStore.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorbel {
namespace {

using namespace test_support;

// The store gets a clock that returns sampleTime(0) on each call, and nothing is recorded in it,
// so what a tile shows in these tests comes from the entry alone.
std::shared_ptr<const HistoryStore> emptyStore() {
  return std::make_shared<HistoryStore>(MachineID::thisMac(), std::nullopt, [] { return sampleTime(0); },
                                        HistoryStore::dayBeforeIn(""));
}

// Searches the node and then its children depth first, in labels and values alike, and stops at
// the first hit. The phrase must lie within one string; text split over two nodes is not found.
bool says(const AccessibilityNode& node, const std::string& phrase) {
  if (node.label.find(phrase) != std::string::npos || node.value.find(phrase) != std::string::npos) return true;
  for (const AccessibilityNode& child : node.children)
    if (says(child, phrase)) return true;
  return false;
}

// A snapshot with every reading the four tiles chart; `settled` adds the per-app rates that
// only a machine's second read has.
MetricsSnapshot fullSnapshot(bool settled) {
  MetricsSnapshot s = snapshotAt(0);
  s.gpu = GPUStats{.load = 0.3};
  s.power = PowerStats{.cpuWatts = 5, .gpuWatts = 2, .aneWatts = 0.1, .packageWatts = 7.1};
  s.temperatures = TemperatureStats{.cpuDieF = 150};
  // The process rates are what sets a settled machine apart here: without them a missing reading
  // may only mean that the first read is not complete.
  if (settled) s.processes = ProcessStats{.topByCPU = {ProcessUsage{.pid = 1, .name = "a", .cpuPercent = 5}}};
  return s;
}

TEST(UnreportedReadings, ATileWithoutItsReadingSaysSoInsteadOfStandingEmpty) {
  struct Tile {
    const char* name;
    UnreportedReading reading;
    std::function<View(std::optional<MachineEntry>)> make;
    // Removes the tile's reading from a snapshot, either the whole group or a single field in it.
    std::function<void(MetricsSnapshot&)> drop;
  };
  const auto history = emptyStore();
  // The heat ribbon's case clears only the CPU die temperature and keeps the temperature group,
  // while the ghost line's clears the whole group. Both kinds of absence must lead to the same
  // note.
  const Tile tiles[] = {
      {"GPU active", UnreportedReading::gpuUse,
       [&](std::optional<MachineEntry> e) { return View(Tile02SmoothArea(e, history, {ChipPart::gpu})); },
       [](MetricsSnapshot& s) { s.gpu.reset(); }},
      {"Chip power", UnreportedReading::chipPower, [&](std::optional<MachineEntry> e) { return View(Tile15PowerDraw(e, history)); },
       [](MetricsSnapshot& s) { s.power.reset(); }},
      {"CPU temperature against yesterday", UnreportedReading::cpuTemperature,
       [&](std::optional<MachineEntry> e) { return View(Tile04GhostLine(e, history)); },
       [](MetricsSnapshot& s) { s.temperatures.reset(); }},
      {"CPU temperature, 24 h", UnreportedReading::cpuTemperature,
       [&](std::optional<MachineEntry> e) { return View(Tile05HeatRibbon(e, history)); },
       [](MetricsSnapshot& s) { s.temperatures->cpuDieF.reset(); }},
  };
  struct Case {
    const char* what;
    bool settled, dropped, hasEntry, noted;
  };
  // The note needs all three conditions: a machine, a settled snapshot and a missing reading. Each
  // of the later cases takes away one of them.
  const Case cases[] = {
      {"a settled machine without the reading", true, true, true, true},
      {"a settled machine with the reading", true, false, true, false},
      {"the first read, which tells nothing yet", false, true, true, false},
      {"no machine", true, true, false, false},
  };
  for (const Tile& t : tiles) {
    for (const Case& c : cases) {
      // Built anew for each pair of tile and case, so that a dropped reading does not carry over
      // into the next one.
      MetricsSnapshot s = fullSnapshot(c.settled);
      if (c.dropped) t.drop(s);
      const std::optional<MachineEntry> entry = c.hasEntry ? std::optional(liveEntry(s)) : std::nullopt;
      const AccessibilityNode tree = accessibilityTree(t.make(entry), RenderOptions{.size = Size{900, 600}});
      // Compared with the flag rather than only expected to be true, so a note that shows up where
      // it should not also fails.
      EXPECT_EQ(says(tree, unreportedText(t.reading)), c.noted) << t.name << ", " << c.what;
      if (c.noted) {
        EXPECT_FALSE(says(tree, "yesterday yet")) << t.name << ": no data will ever come";
      }
    }
  }
  // The checks above take their text from the same function as the expectation, so the wording
  // itself is pinned only here.
  EXPECT_EQ(unreportedText(UnreportedReading::cpuTemperature), "CPU temperature is not reported on this computer");
}

TEST(UnreportedReadings, TheChipPowerCardNamesTheNeuralEngineOnlyWhereOneIsRead) {
  struct Case {
    const char* what;
    std::optional<PowerStats> power;
    std::string parts;
  };
  // What counts is whether a Neural Engine draw is present, not how large it is: a draw of 0 still
  // names the part. Without any power reading the caption falls back to the two common parts.
  const Case cases[] = {
      {"a chip with a Neural Engine", PowerStats{.cpuWatts = 5, .gpuWatts = 2, .aneWatts = 0, .packageWatts = 7},
       "CPU + GPU + Neural Engine"},
      {"a processor and its graphics", PowerStats{.cpuWatts = 5, .gpuWatts = 2, .packageWatts = 7}, "CPU + GPU"},
      {"no power read", std::nullopt, "CPU + GPU"},
  };
  for (const Case& c : cases) {
    MetricsSnapshot s = fullSnapshot(true);
    s.power = c.power;
    // The text is checked first in the model and then in the rendered tile, so that a tile not
    // using the model's text would fail as well.
    EXPECT_EQ(Tile15PowerDrawModel::countedParts(liveEntry(s)), c.parts) << c.what;
    const AccessibilityNode tree = accessibilityTree(View(Tile15PowerDraw(liveEntry(s), emptyStore())),
                                                     RenderOptions{.size = Size{600, 400}});
    EXPECT_TRUE(says(tree, c.parts)) << c.what;
    // "CPU + GPU" is also the start of the longer text, so the check before this one would pass
    // with the Neural Engine wrongly named. This one makes its absence count.
    EXPECT_EQ(says(tree, "Neural Engine"), c.parts.ends_with("Neural Engine")) << c.what;
  }
}

}  // namespace
}  // namespace vorbel
