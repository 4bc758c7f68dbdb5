// Pictures of the history and throttle tiles on the mock machine's history, in the dark and the
// light scheme at scale 2, kept as test artifacts; beside the live tiles, their empty states.
#include "MockSource/MockHistory.h"
#include "MonitorUI/DetailWindow/DetailEnvironment.h"
#include "MonitorUI/DetailWindow/HistoryRange.h"
#include "MonitorUI/HistoryTiles/Tile02SmoothArea.h"
#include "MonitorUI/HistoryTiles/Tile03MirroredNetwork.h"
#include "MonitorUI/HistoryTiles/Tile04GhostLine.h"
#include "MonitorUI/HistoryTiles/Tile05HeatRibbon.h"
#include "MonitorUI/HistoryTiles/Tile09ThrottleChart.h"
#include "MonitorUI/HistoryTiles/Tile15PowerDraw.h"
#include "MonitorUI/HistoryTiles/Tile16GPUThrottleSpotter.h"
#include "MonitorUI/HistoryTiles/Tile19NeuralEngine.h"
#include "MonitorUI/PictureSheet.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using namespace test_support;

// The function-local static is built on the first call, and each later call returns a const
// reference to that same object, so the tiles of all these tests read one entry and one store.
const MockHistory& mock() {
  static const MockHistory history = MockHistory::forTiles();
  return history;
}

// The tiles of one family, one under another, in both schemes, at the made-up history's time.
QImage picture(const std::string& name, double width, const std::function<ViewList()>& tiles,
               HistoryRange range = HistoryRange::fiveMinutes) {
  // Static because the environment below takes the clock's address rather than a clock of its own.
  // Nothing advances it, so each picture is drawn at the same moment, whichever test runs first.
  static const FakeWallClock clock(MockHistory::referenceDate());
  View sheet = schemesSideBySide([&](ColorScheme) {
                 // The tiles are made inside the callback, so each column gets views of its own,
                 // which the loop can frame and the stack can take over.
                 ViewList column;
                 // Only the width is fixed; no height is given here.
                 for (View& tile : tiles()) column.push_back(tile.frame(FixedFrame{.width = width}));
                 return VStack(HorizontalAlignment::leading, 16, std::move(column));
               })
                   .environment<WallClockKey>(&clock)
                   .environment<HistoryRangeKey>(range)
                   .environment(&EnvironmentValues::timeZone, MockHistory::timeZone());
  return writePicture(sheet, name);
}

// Changes a copy, so the shared entry stays as it was for the other tiles. Only the status
// differs: the last snapshot is still in it.
MachineEntry offline() {
  MachineEntry entry = mock().entry;
  entry.status = MachineStatus::offline;
  return entry;
}

TEST(HistoryTilePictures, LoadAndNetwork) {
  const QImage image = picture("monitorui-tiles-load-network.png", 700, [] {
    return ViewList{Tile02SmoothArea(mock().entry, mock().store, {ChipPart::cpu, ChipPart::gpu}),
                    Tile03MirroredNetwork(mock().entry, mock().store), Tile02SmoothArea(std::nullopt, nullptr, {ChipPart::cpu})};
  });
  ASSERT_FALSE(image.isNull());
  // In pixels: two schemes side by side, times scale 2, times the 700 points of a tile and 32 more
  // around each column, which makes 2928.
  EXPECT_EQ(image.width(), 2 * 2 * (700 + 32));
}

TEST(HistoryTilePictures, LoadOverAnHour) {
  // The hour passed last replaces the five minutes that the other pictures take by default.
  ASSERT_FALSE(picture("monitorui-tiles-load-hour.png", 700, [] {
                 return ViewList{Tile02SmoothArea(mock().entry, mock().store, {ChipPart::cpu}),
                                 Tile15PowerDraw(mock().entry, mock().store)};
               }, HistoryRange::hour).isNull());
}

TEST(HistoryTilePictures, HeatHistory) {
  // Two ways of being empty: the ghost line has an offline machine without a store, the ribbon has
  // no machine at all.
  ASSERT_FALSE(picture("monitorui-tiles-heat-history.png", 760, [] {
                 return ViewList{Tile04GhostLine(mock().entry, mock().store), Tile05HeatRibbon(mock().entry, mock().store),
                                 Tile04GhostLine(offline(), nullptr), Tile05HeatRibbon(std::nullopt, nullptr)};
               }).isNull());
}

TEST(HistoryTilePictures, ThrottleSpotters) {
  ASSERT_FALSE(picture("monitorui-tiles-throttle.png", 760, [] {
                 return ViewList{Tile09ThrottleSpotter{mock().entry, mock().store},
                                 Tile16GPUThrottleSpotter{mock().entry, mock().store},
                                 Tile09ThrottleSpotter{std::nullopt, nullptr}};
               }).isNull());
}

// The two neural engine tiles also differ in label mode, so one picture shows both modes.
TEST(HistoryTilePictures, PowerAndNeuralEngine) {
  ASSERT_FALSE(picture("monitorui-tiles-power.png", 520, [] {
                 return ViewList{Tile15PowerDraw(mock().entry, mock().store), Tile15PowerDraw(std::nullopt, nullptr),
                                 Tile19NeuralEngine{mock().entry, mock().store, LabelMode::both},
                                 Tile19NeuralEngine{offline(), nullptr, LabelMode::text}};
               }).isNull());
}

}  // namespace
}  // namespace vorbel
