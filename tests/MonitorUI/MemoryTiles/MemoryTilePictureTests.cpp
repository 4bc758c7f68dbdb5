// Pictures of the memory, swap, app and local-AI tiles on the mock machine, dark and light side
// by side, kept as test artifacts; and what each tile says to a screen reader.
#include "MockSource/MockHistory.h"
#include "MonitorUI/CoreTiles/Tile14TopApps.h"
#include "MonitorUI/MemoryTiles/Tile20LoadedModels.h"
#include "MonitorUI/MemoryTiles/Tile21MemoryPressureBand.h"
#include "MonitorUI/MemoryTiles/Tile21MemoryPressureGauge.h"
#include "MonitorUI/MemoryTiles/Tile22MemoryBreakdown.h"
#include "MonitorUI/MemoryTiles/Tile23Swap.h"
#include "MonitorUI/MemoryTiles/Tile25MemoryTimeline.h"
#include "MonitorUI/Charts/YourAppsNote.h"
#include "MonitorUI/MemoryTiles/TopAppsTiles.h"
#include "MonitorUI/PictureSheet.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Platform/ViewKit/ViewGraph.h"

#include "../MachineFixtures.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using namespace test_support;
constexpr std::uint64_t GiB = 1ull << 30;

// One history for the whole file, built at the first call and kept in a function-local static, so
// the tests share it and get it as const. The callback replaces readings in each snapshot it is
// handed with fixed ones, because the pictures and the spoken phrases below depend on exact
// figures such as 42 percent.
const MockHistory& mock() {
  static const MockHistory history(MockHistory::standardSeed, [](MetricsSnapshot s) -> std::optional<MetricsSnapshot> {
    // A snapshot without memory stats stays without them; the fixed pressure is laid over existing
    // stats and does not create any.
    if (s.memory) {
      s.memory->pressure = 0.42;
      s.memory->pressureLevel = MemoryPressureLevel::normal;
    }
    // 1.2 GiB lies above zero and under the 2 GB mark, so the swap tile says "In use", which the
    // screen reader test looks for.
    s.swap = SwapStats{.usedBytes = GiB * 12 / 10, .totalBytes = 4 * GiB};
    // The two models differ on purpose: the big one has 14 of its 19 GiB in video memory and no
    // quantization or parameter size, the small one is held there completely and has both texts.
    OllamaModel big{.name = "qwen3:32b", .sizeBytes = 19 * GiB, .vramBytes = 14 * GiB};
    OllamaModel small{.name = "llama3.1:8b", .sizeBytes = 6 * GiB, .vramBytes = 6 * GiB};
    small.quantization = "Q4_K_M";
    small.parameterSize = "8.0B";
    s.ollama = OllamaStats{.models = {big, small}};
    return s;
  });
  return history;
}

// Returns a copy, so a test can change the status or the snapshot of its entry through the copy.
// The time of the last contact is cleared on that copy.
MachineEntry stillEntry() {
  MachineEntry e = mock().entry;
  e.lastHeardAt.reset();  // drawn still, as a picture
  return e;
}

// Sets tiles below each other at a fixed width of 344, the same width the loaded-models test uses
// for a tile in the dropdown.
View column(ViewList tiles) { return VStack(HorizontalAlignment::leading, 16, std::move(tiles)).frame(FixedFrame{.width = 344}); }

// Collects the labels of an accessibility tree depth first, a parent before its children, and
// leaves out nodes without a label. The strings are moved out of the temporary list that the
// recursive call returns, which lives until the loop ends.
std::vector<std::string> labels(const AccessibilityNode& node) {
  std::vector<std::string> out;
  if (!node.label.empty()) out.push_back(node.label);
  for (const AccessibilityNode& child : node.children) {
    for (std::string& l : labels(child)) out.push_back(std::move(l));
  }
  return out;
}

// The phrase has to lie within a single label. Words that are spread over two elements do not
// match, so a phrase with commas also proves that its parts are spoken together.
bool saysSomething(const View& view, const std::string& phrase) {
  for (const std::string& l : labels(accessibilityTree(view))) {
    if (l.find(phrase) != std::string::npos) return true;
  }
  return false;
}

TEST(MemoryTilePictures, CardTilesOnTheMockMachine) {
  const MachineEntry entry = stillEntry();
  // The builder ignores the colour scheme it is given, so both halves of the sheet hold the same
  // tiles.
  View sheet = schemesSideBySide([&](ColorScheme) {
    return HStack(VerticalAlignment::top, 16,
                  {column({Tile21MemoryPressureGauge{entry, LabelMode::both}, Tile22MemoryBreakdown{entry, LabelMode::both},
                           Tile23Swap{entry, mock().store, LabelMode::both}}),
                   column({Tile24TopMemoryApps{entry, nullptr, LabelMode::both}, Tile26TopDiskApps{entry, nullptr, LabelMode::both},
                           Tile27TopGPUApps{entry, nullptr, LabelMode::both}}),
                   column({Tile20LoadedModels{entry, LabelMode::both}})});
  });
  // The check is that an image was produced at all; how it looks is left to whoever opens the
  // artifact.
  ASSERT_FALSE(writePicture(sheet, "monitorui-memory-tiles.png").isNull());
}

TEST(MemoryTilePictures, TimelineAndStatesOfTheLoadedModelsTile) {
  // The offline entry keeps its readings and changes just the status, so the tiles have to show
  // the offline state over existing data.
  MachineEntry offline = stillEntry();
  offline.status = MachineStatus::offline;
  MachineEntry notRunning = stillEntry();
  // The stats are removed and a reason for their absence is set as well; the tile gets both facts,
  // as it would for a machine where the app is not running.
  notRunning.snapshot.edit().ollama.reset();
  notRunning.snapshot.edit().ollamaAbsence = OllamaAbsence::appNotRunning;
  // An action that does nothing and never reports a result. It is set in the environment of the
  // notRunning column alone, since that is the state drawn with a way to start the app.
  const OpenOllamaAction start = [](std::function<void(OllamaLaunchResult)>) {};
  View sheet = schemesSideBySide([&](ColorScheme) {
    return VStack(HorizontalAlignment::leading, 16,
                  {View(Tile21MemoryPressureBand{stillEntry(), mock().store}).frame(FixedFrame{.width = 720}),
                   View(Tile21MemoryPressureBand{stillEntry(), mock().store})
                       .environment<HistoryRangeKey>(HistoryRange::day)
                       .environment<DetailChartSizeKey>(DetailChartSize::smallest)
                       .frame(FixedFrame{.width = 720}),
                   View(Tile25MemoryTimeline{stillEntry(), mock().store}).frame(FixedFrame{.width = 720}),
                   HStack(VerticalAlignment::top, 16,
                          {column({Tile20LoadedModels{notRunning, LabelMode::both}}).environment<OpenOllamaKey>(start),
                           column({Tile20LoadedModels{offline, LabelMode::text}, Tile21MemoryPressureGauge{offline, LabelMode::both},
                                   Tile22MemoryBreakdown{offline, LabelMode::both}})})});
  });
  ASSERT_FALSE(writePicture(sheet, "monitorui-memory-timeline-and-states.png").isNull());
}

// The detail window's scrolling column proposes no height. The memory-used chart still takes
// its plot height there, so the tile draws as it does when its own height is proposed, at the
// standard and the largest chart size.
TEST(MemoryTilePictures, TheMemoryTimelineDrawsAlikeInAScrollingColumn) {
  constexpr double width = 720;
  for (const DetailChartSize size : {DetailChartSize::standard, DetailChartSize::largest}) {
    // Background and colour scheme are fixed on the tile itself, so both renderings start from the
    // same surroundings and can differ only through the container around the tile.
    const View tile = View(Tile25MemoryTimeline{stillEntry(), mock().store})
                          .environment<DetailChartSizeKey>(size)
                          .background(Color::black())
                          .colorScheme(ColorScheme::dark);
    ViewGraph graph;
    graph.update(tile);
    // Leaving the height open asks the tile for its own height, the same question a scrolling
    // column asks. The result then becomes the picture height for both renderings.
    const double height = graph.sizeThatFits(ProposedSize{width, std::nullopt}).height;
    // Without this check a tile whose chart had collapsed could still look alike in both pictures.
    // The tile has to be taller than its plot at this chart size, since there is more in it than
    // the plot.
    ASSERT_GT(height, size.plotHeight(Theme::Tile25::height)) << size.percent();
    RenderOptions options;
    options.size = Size{width, height};
    const QImage alone = renderImage(VStack(HorizontalAlignment::leading, 0, {tile}), options);
    const QImage scrolled = renderImage(ScrollView(LazyVStack(HorizontalAlignment::leading, 0, {tile})), options);
    // Two null images would compare as equal, so the first one is checked before the comparison.
    ASSERT_FALSE(alone.isNull());
    EXPECT_TRUE(scrolled == alone) << "chart size " << size.percent();
  }
}

// A model's name and its legend take the room beside them that is free: cut or wrapped only
// when the row has no more.
TEST(MemoryTilePictures, ALoadedModelsWordsTakeTheFreeRoom) {
  // Lays out the tile with one model at the given width and returns the frame of the part with
  // that identifier. The order matters: the view is set first, then its height is asked for, then
  // it is laid out, and after that frames can be read. An unknown identifier gives an empty
  // rectangle, which the greater-than-zero checks below turn into a failure.
  const auto frameIn = [](const std::string& name, double width, std::string_view identifier) {
    MachineEntry entry = stillEntry();
    OllamaModel model{.name = name, .sizeBytes = 2 * GiB, .vramBytes = 2 * GiB};
    // 1319 minutes after the snapshot's own time, so the remaining time does not depend on when
    // the test runs and the legend gets a long text, "21 h 59 min".
    model.expiresAt = entry.snapshot->timestamp + std::chrono::minutes(21 * 60 + 59);
    entry.snapshot.edit().ollama = OllamaStats{.models = {model}};
    ViewGraph graph;
    graph.update(View(Tile20LoadedModels{entry, LabelMode::both}).frame(FixedFrame{.width = width}));
    graph.layout({width, graph.sizeThatFits(ProposedSize{width, std::nullopt}).height});
    return graph.frameOf(std::string(identifier)).value_or(Rect{});
  };
  struct Case {
    std::string name;
    bool fits;
  };
  // The first two names have to fit beside the rest of the row; sixty wide letters cannot, which
  // proves that the measurement notices a cut name.
  const std::vector<Case> cases{{"llama3.2:3b", true}, {"qwen2.5-coder:14b", true}, {std::string(60, 'm'), false}};
  for (const Case& c : cases) {
    // At a width of 2000 nothing competes for room, so this is the full width of the name.
    // Equality with the width in the tile means that the name is not cut there.
    const double whole = frameIn(c.name, 2000, Tile20LoadedModels::nameIdentifier).size.width;
    const double inTile = frameIn(c.name, 344, Tile20LoadedModels::nameIdentifier).size.width;  // the dropdown's tile
    ASSERT_GT(inTile, 0) << c.name;
    if (c.fits) {
      EXPECT_DOUBLE_EQ(inTile, whole) << c.name;
    } else {
      EXPECT_LT(inTile, whole) << c.name;
    }
  }
  // "2.0 GB in memory" and "Unloads in 21 h 59 min" on one line.
  const Rect oneLine = frameIn("llama3.2:3b", 2000, Tile20LoadedModels::legendIdentifier);
  ASSERT_GT(oneLine.size.height, 0);
  EXPECT_DOUBLE_EQ(frameIn("llama3.2:3b", 344, Tile20LoadedModels::legendIdentifier).size.height, oneLine.size.height);
}

TEST(MemoryTilePictures, TilesReadAsOneElementEach) {
  const MachineEntry entry = stillEntry();
  // The comma and space at the end of the phrase require that more text follows in the same label.
  EXPECT_TRUE(saysSomething(Tile21MemoryPressureGauge{entry, LabelMode::both},
                            "Memory pressure 42 percent, Normal, "));
  EXPECT_TRUE(saysSomething(Tile23Swap{entry, mock().store, LabelMode::both}, "Swap, last 5 minutes"));
  EXPECT_TRUE(saysSomething(Tile23Swap{entry, mock().store, LabelMode::both}, "In use"));
  EXPECT_TRUE(saysSomething(Tile22MemoryBreakdown{entry, LabelMode::both}, "Kernel "));
  EXPECT_TRUE(saysSomething(Tile25MemoryTimeline{entry, mock().store}, ", pressure Normal, last hour"));
  EXPECT_TRUE(saysSomething(Tile21MemoryPressureBand{entry, mock().store}, "Memory pressure 42 percent, Normal, last 5 min"));
  EXPECT_TRUE(saysSomething(Tile20LoadedModels{entry, LabelMode::both}, "Ollama"));
}

// The lists hold the user's own apps only: when a list is empty, or shorter than the five rows
// it has room for, it says so, since the machine may be busy for someone else.
TEST(MemoryTilePictures, TopAppListsSayTheyListYourApps) {
  // Fills the figure of every list, so one app can stand in all four. The GPU share of 0.5 is well
  // above the 2 percent an app needs to be listed there.
  const auto app = [](std::string name) {
    return ProcessUsage{.pid = 7, .name = std::move(name), .cpuPercent = 20, .memoryBytes = GiB,
                        .diskReadBytesPerSecond = 2e6, .gpuShare = 0.5};
  };
  const std::vector<ProcessUsage> one{app("Writer")};
  const std::vector<ProcessUsage> five{app("a"), app("b"), app("c"), app("d"), app("e")};
  const auto entryWith = [](ProcessStats processes) {
    MetricsSnapshot s = snapshotAt(0);
    s.processes = std::move(processes);
    return liveEntry(s);
  };
  // The GPU list is given as empty, not left out: an absent list would mean that it is unmeasured
  // or not reported, and the tile would not say that none of the apps uses the GPU.
  const MachineEntry none = entryWith({.topByGPU = std::vector<ProcessUsage>{}});
  const MachineEntry short_ = entryWith({.topByCPU = one, .topByMemory = one, .topByDisk = one, .topByGPU = one});
  const MachineEntry full = entryWith({.topByCPU = five, .topByMemory = five, .topByDisk = five, .topByGPU = five});
  const std::string note(YourApps::note);
  struct Case {
    const char* name;
    View tile;
    std::string phrase;
    bool said;
  };
  // Three groups: empty lists with their own sentences, lists of one app that must carry the note,
  // and lists of five that must not. The last group guards against a note that is always shown.
  const Case cases[] = {
      {"no memory apps", Tile24TopMemoryApps{none, nullptr, LabelMode::both}, "No memory use from your apps", true},
      {"no disk apps", Tile26TopDiskApps{none, nullptr, LabelMode::both}, "No disk activity from your apps", true},
      {"no GPU apps", Tile27TopGPUApps{none, nullptr, LabelMode::both}, "None of your apps is using the GPU", true},
      {"one CPU app", Tile14TopApps{short_, nullptr, LabelMode::both}, note, true},
      {"one memory app", Tile24TopMemoryApps{short_, nullptr, LabelMode::both}, note, true},
      {"one disk app", Tile26TopDiskApps{short_, nullptr, LabelMode::both}, note, true},
      {"one GPU app", Tile27TopGPUApps{short_, nullptr, LabelMode::both}, note, true},
      {"five CPU apps", Tile14TopApps{full, nullptr, LabelMode::both}, note, false},
      {"five memory apps", Tile24TopMemoryApps{full, nullptr, LabelMode::both}, note, false},
      {"five disk apps", Tile26TopDiskApps{full, nullptr, LabelMode::both}, note, false},
      {"five GPU apps", Tile27TopGPUApps{full, nullptr, LabelMode::both}, note, false},
  };
  for (const Case& c : cases) EXPECT_EQ(saysSomething(c.tile, c.phrase), c.said) << c.name;
}

}  // namespace
}  // namespace vorbel
