// The value models of the breakdown, swap, top-apps and memory timeline tiles, and the start
// button's timers of the loaded-models tile.
#include "MonitorUI/MemoryTiles/Tile20LoadedModels.h"
#include "MonitorUI/MemoryTiles/Tile22MemoryBreakdownModel.h"
#include "MonitorUI/MemoryTiles/Tile23Swap.h"
#include "MonitorUI/MemoryTiles/Tile25MemoryTimeline.h"
#include "MonitorUI/MemoryTiles/TopAppsTiles.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "ZidedezUzar/History/MinuteSample.h"
#include "ZidedezUzar/History/TimedValue.h"

#include "../MachineFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorbel {
namespace {

using namespace test_support;
using namespace std::chrono_literals;
constexpr std::uint64_t GiB = 1ull << 30;
constexpr ColorScheme dark = ColorScheme::dark;
using Part = Tile22MemoryBreakdownModel::Part;

// Builds an entry from a snapshot taken at second 0, after `fill` has put readings into it. The
// readings stay in the snapshot whatever the status is, so a test can give an offline or waiting
// machine real figures and prove that the model hides them because of the status, not because they
// are absent.
MachineEntry entryWith(MachineStatus status, const std::function<void(MetricsSnapshot&)>& fill) {
  MetricsSnapshot s = snapshotAt(0);
  fill(s);
  return entryOf(status, s);
}

TEST(MemoryBreakdownModel, ThePartsTheMachineHasOrNoneWithTheRightEmptyText) {
  // The parts add up to the 16 GiB total, and the texts count in units of 2^30 bytes: 6 GiB must
  // read "6.0", where a decimal count would give 6.4.
  const MemoryStats m{.totalBytes = 16 * GiB, .appBytes = 6 * GiB, .wiredBytes = 2 * GiB, .cachedBytes = 4 * GiB,
                      .freeBytes = 4 * GiB};
  const Tile22MemoryBreakdownModel model(m);
  EXPECT_EQ(model.total, "16 GB");
  const auto partsOf = [](const Tile22MemoryBreakdownModel& shown) {
    std::vector<Part> parts;
    for (const auto& p : shown.parts) parts.push_back(p.part);
    return parts;
  };
  // Without zswap nothing is compressed: no such part. Free memory of 0 bytes is still told.
  EXPECT_EQ(partsOf(model), (std::vector{Part::app, Part::wired, Part::cached, Part::free}));
  // With compressed bytes alone, app, cached and free are still listed at 0 bytes, while wired
  // drops out. So wired and compressed are the parts that need an amount before they appear, and
  // the order stays app, wired, compressed, cached, free.
  EXPECT_EQ(partsOf(Tile22MemoryBreakdownModel(MemoryStats{.compressedBytes = GiB})),
            (std::vector{Part::app, Part::compressed, Part::cached, Part::free}));
  EXPECT_EQ(Tile22MemoryBreakdownModel::title(Part::wired), "Kernel");
  EXPECT_EQ(model.parts[0].gigabytes, "6.0");

  // The entry constructor must lead to the same model as the plain stats when the machine is live,
  // so the checks above hold for both ways of building it.
  const auto live = entryWith(MachineStatus::live, [&](MetricsSnapshot& s) { s.memory = m; });
  EXPECT_EQ(Tile22MemoryBreakdownModel(live), model);
  // The snapshot carries full memory stats in all three rounds, so the empty parts and the missing
  // total come from the status alone. Offline and not set up share one text; waiting has its own.
  for (const auto& [status, text] : {std::pair{MachineStatus::offline, "Offline"}, {MachineStatus::notSetUp, "Offline"},
                                     {MachineStatus::waiting, "No memory data"}}) {
    const Tile22MemoryBreakdownModel shown(entryWith(status, [&](MetricsSnapshot& s) { s.memory = m; }));
    EXPECT_TRUE(shown.parts.empty());
    EXPECT_EQ(shown.total, std::nullopt);
    EXPECT_EQ(shown.emptyText, text);
  }
}

TEST(MemoryBreakdownModel, SegmentsShareTheWidthLeftAfterGaps) {
  const auto parts = Tile22MemoryBreakdownModel(MemoryStats{.appBytes = 6 * GiB, .wiredBytes = 2 * GiB,
                                                            .cachedBytes = 4 * GiB, .freeBytes = 4 * GiB})
                         .parts;
  // Four parts have three gaps of 2, which leaves 300 - 6 = 294 to share by bytes. App takes 6/16
  // of it, 110.25; wired starts 2 further on at 112.25 and takes 2/16, 36.75, ending at 149. The
  // last segment has to end exactly at 300.
  const std::vector<Tile22Segment> expected{
      {Part::app, 0, 110.25}, {Part::wired, 112.25, 149}, {Part::cached, 151, 224.5}, {Part::free, 226.5, 300}};
  EXPECT_EQ(tile22Segments(parts, 300, 2), expected);

  const auto five = Tile22MemoryBreakdownModel(MemoryStats{.appBytes = 1, .wiredBytes = 1, .compressedBytes = 1,
                                                           .cachedBytes = 1, .freeBytes = 1})
                        .parts;
  // Four gaps of 2 need 8, more than the width of 4, so nothing is left to share. The segments
  // shrink to zero width instead of going negative: they start at 0, 2, 4, 6 and 8, and the last
  // one ends at 8, beyond the width asked for.
  const auto narrow = tile22Segments(five, 4, 2);
  ASSERT_EQ(narrow.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(narrow[i].start, 2.0 * i) << i;
  EXPECT_EQ(narrow[4].end, 8);
  // No bytes to share out, or no width to share, gives an empty list, so a caller gets no
  // zero-width or undefined segments in these two cases.
  EXPECT_TRUE(tile22Segments(Tile22MemoryBreakdownModel(MemoryStats{}).parts, 300, 2).empty());
  EXPECT_TRUE(tile22Segments(parts, 0, 2).empty());
}

TEST(SwapModel, LevelPillAndColourFollowAmountAndPressure) {
  // One row of the table: the two inputs, then the level and pill word, which follow the amount,
  // and the figure colour and style, which also depend on the pressure.
  struct Case {
    std::optional<std::uint64_t> bytes;
    std::optional<MemoryPressureLevel> pressure;
    std::optional<HeatLevel> level;
    std::optional<std::string> pill;
    Color figure;
    StateStyle style;
  };
  const Color text1 = Theme::colors(dark).text1;
  // GiB / 10 appears with three pressures to separate the two rules: level and pill stay warm and
  // "In use", but the warm colour needs a pressure of warn. With 0 bytes a pressure of warn
  // changes nothing, and without an amount even critical pressure leaves the no-reading style.
  const Case cases[] = {
      {0, MemoryPressureLevel::warn, HeatLevel::calm, "None used", text1, StateStyle::calm(dark)},
      {GiB / 10, std::nullopt, HeatLevel::warm, "In use", text1, StateStyle::plain(dark)},
      {GiB / 10, MemoryPressureLevel::normal, HeatLevel::warm, "In use", text1, StateStyle::plain(dark)},
      {GiB / 10, MemoryPressureLevel::warn, HeatLevel::warm, "In use", StateStyle::warm(dark).color, StateStyle::warm(dark)},
      {3 * GiB, MemoryPressureLevel::critical, HeatLevel::hot, "Over 2 GB", StateStyle::hot(dark).color,
       StateStyle::hot(dark)},
      {std::nullopt, MemoryPressureLevel::critical, std::nullopt, std::nullopt, StateStyle::noReading(dark).color,
       StateStyle::noReading(dark)},
  };
  for (const Case& c : cases) {
    const Tile23SwapModel m(c.bytes, c.pressure);
    EXPECT_EQ(m.level, c.level);
    EXPECT_EQ(m.pillWord, c.pill);
    EXPECT_EQ(m.figureColor(dark), c.figure);
    EXPECT_EQ(m.style(dark), c.style);
  }
  EXPECT_EQ(Tile23SwapModel(std::nullopt, std::nullopt).value, StatText::missing());
  // A waiting machine gives no level although its snapshot holds 1 GiB of swap; the status is
  // looked at before the amount.
  const auto waiting = entryWith(MachineStatus::waiting, [](MetricsSnapshot& s) { s.swap = SwapStats{.usedBytes = GiB}; });
  EXPECT_EQ(Tile23SwapModel(waiting).level, std::nullopt);
}

// Makes one process row; the defaults let a test name just the figure its list is about. The order
// is memory, read, write, GPU share, count, so a GPU share needs three zeros before it. Every row
// has pid 7, which means that rows can be told apart by name or position but not by pid.
ProcessUsage app(std::string name, std::uint64_t memory = 0, double read = 0, double write = 0, double gpu = 0,
                 std::int64_t count = 1) {
  return {.pid = 7, .name = std::move(name), .memoryBytes = memory, .diskReadBytesPerSecond = read,
          .diskWriteBytesPerSecond = write, .gpuShare = gpu, .processCount = count};
}

TEST(TopAppsModels, StatesBeforeRows) {
  const ProcessStats some{.topByMemory = {app("a", GiB)}, .topByDisk = {app("a")}, .topByGPU = std::vector{app("a", 0, 0, 0, 0.5)}};
  // The second constructor argument says that the machine is offline, and it wins over the lists:
  // `some` has an app for each tile, yet the content is the offline state.
  EXPECT_TRUE(std::holds_alternative<TileOffline>(Tile24TopMemoryAppsModel(some, true).content));
  EXPECT_TRUE(std::holds_alternative<TileNoReading>(Tile26TopDiskAppsModel(std::nullopt, false).content));
  EXPECT_TRUE(std::holds_alternative<TileQuiet>(Tile24TopMemoryAppsModel(ProcessStats{}, false).content));
  EXPECT_TRUE(std::holds_alternative<TileQuiet>(Tile26TopDiskAppsModel(ProcessStats{}, false).content));
  // The GPU list is optional, unlike the memory and disk lists. Absent means that it is still
  // being measured, while a list that is present but empty means that nothing uses the GPU, so the
  // two must not be merged.
  EXPECT_TRUE(std::holds_alternative<Tile27TopGPUAppsModel::Measuring>(Tile27TopGPUAppsModel(ProcessStats{}, false).content));
  EXPECT_TRUE(std::holds_alternative<TileQuiet>(
      Tile27TopGPUAppsModel(ProcessStats{.topByGPU = std::vector<ProcessUsage>{}}, false).content));
  // The same rule through the entry constructor: offline and waiting hide the filled lists, and
  // the line about the leftover goes away with them.
  const auto offline = entryWith(MachineStatus::offline, [&](MetricsSnapshot& s) { s.processes = some; });
  EXPECT_TRUE(std::holds_alternative<TileOffline>(Tile27TopGPUAppsModel(offline).content));
  EXPECT_EQ(Tile24TopMemoryAppsModel(offline).leftoverLine, std::nullopt);
  const auto waiting = entryWith(MachineStatus::waiting, [&](MetricsSnapshot& s) { s.processes = some; });
  EXPECT_TRUE(std::holds_alternative<TileNoReading>(Tile26TopDiskAppsModel(waiting).content));
}

TEST(TopAppsModels, AnAbsentGPUListIsMeasuredUnlessTheMachineGivesNoGPUUse) {
  using Model = Tile27TopGPUAppsModel;
  const ProcessStats first{.topByMemory = {app("a", GiB)}};  // a sampler's first read: no rates yet
  // A filled CPU list marks a later read, one that already has rates. That is what lets the model
  // tell "not measured yet" from "this machine does not report it" when the GPU list is absent.
  const ProcessStats settled{.topByCPU = {app("a")}, .topByMemory = {app("a", GiB)}};
  ProcessStats measured = settled;
  measured.topByGPU = std::vector<ProcessUsage>{};
  const GPUStats load{.load = 0.3};
  // GPU stats are present here but their load is not set; for this question that counts the same
  // as having no GPU stats.
  const GPUStats memoryOnly{.memoryLimitBytes = 8 * GiB};
  struct Case {
    const char* what;
    MachineStatus status;
    ProcessStats processes;
    std::optional<GPUStats> gpu;
    Model::Content content;
  };
  // The order of the questions shows in the rows: offline comes first, then a list that is present
  // is used even without a GPU load, and after that an absent list is split into NotReported
  // (rates are there, no GPU load) and Measuring (a load is there, or no rates yet).
  const Case cases[] = {
      {"no GPU reading after the first read", MachineStatus::live, settled, std::nullopt, Model::NotReported{}},
      {"a GPU reading without a load", MachineStatus::live, settled, memoryOnly, Model::NotReported{}},
      {"a GPU load: the list is still to come", MachineStatus::live, settled, load, Model::Measuring{}},
      {"the first read tells nothing yet", MachineStatus::live, first, std::nullopt, Model::Measuring{}},
      {"a measured list without a GPU load", MachineStatus::live, measured, std::nullopt, TileQuiet{}},
      {"offline", MachineStatus::offline, settled, std::nullopt, TileOffline{}},
  };
  for (const Case& c : cases) {
    const auto entry = entryWith(c.status, [&](MetricsSnapshot& s) {
      s.processes = c.processes;
      s.gpu = c.gpu;
    });
    EXPECT_EQ(Model(entry).content, c.content) << c.what;
  }
}

TEST(TopAppsModels, MemoryBarsShareTheBiggestOfTheFirstFive) {
  const auto rowsOf = [](std::vector<ProcessUsage> apps) {
    return std::get<std::vector<Tile24TopMemoryAppsModel::Row>>(
        Tile24TopMemoryAppsModel(ProcessStats{.topByMemory = std::move(apps)}, false).content);
  };
  // The largest app sets the scale: 4 of 8 GiB is 0.5, and 0.5 of 8 GiB is 0.0625.
  const auto big = rowsOf({app("a", 8 * GiB), app("b", 4 * GiB), app("c", GiB / 2)});
  EXPECT_EQ(big[1].barShare, 0.5);
  EXPECT_EQ(big[2].barShare, 0.0625);
  // Below 1 GiB the scale stops shrinking, so 0.8 GiB fills 0.8 of the bar rather than all of it.
  // The byte counts are cut to whole numbers, hence the comparison with a tolerance.
  const auto small = rowsOf({app("a", GiB * 8 / 10), app("b", GiB * 2 / 10)});
  EXPECT_NEAR(small[0].barShare, 0.8, 1e-9);
  // The list is cut to five rows before the scale is taken. If the 90 GiB app counted, the first
  // bar would be 1/90 instead of full. Slots count from 0, so the fifth row has slot 4.
  const auto seven = rowsOf({app("1", GiB), app("2", GiB), app("3", GiB), app("4", GiB), app("5", GiB),
                             app("6", 90 * GiB), app("7", GiB)});
  ASSERT_EQ(seven.size(), 5u);
  EXPECT_EQ(seven[4].slot, 4);
  EXPECT_EQ(seven[0].barShare, 1);  // the sixth is not on the scale
  // The process count is told from two processes on; a single process leaves the detail unset.
  const auto mail = rowsOf({app("Mail", GiB * 12 / 10, 0, 0, 0, 3), app("One", GiB)});
  EXPECT_EQ(mail[0].spokenLabel(), "Mail, 3 processes, 1.2 GB");
  EXPECT_EQ(mail[1].detail, std::nullopt);
  // Small apps show megabytes rather than "0 GB".
  const auto tiny = rowsOf({app("Clock", 45 * (GiB >> 10))});
  EXPECT_EQ(tiny[0].value, (StatText{"45", "MB"}));
  EXPECT_EQ(tiny[0].spokenLabel(), "Clock, 45 MB");
}

TEST(TopAppsModels, DiskBarsNeverFillUnderOneMegabytePerSecond) {
  const auto rowsOf = [](std::vector<ProcessUsage> apps) {
    return std::get<std::vector<Tile26TopDiskAppsModel::Row>>(
        Tile26TopDiskAppsModel(ProcessStats{.topByDisk = std::move(apps)}, false).content);
  };
  // Reads and writes are added: app a totals 4 MB/s and sets the scale, b is 2/4 and c is 0.5/4 =
  // 0.125. The NaN rate must not spoil the maximum for the other rows, so its own row gets an
  // empty bar and a missing figure.
  const auto busy = rowsOf({app("a", 0, 3e6, 1e6), app("b", 0, 2e6), app("c", 0, 0, 5e5), app("nan", 0, NAN)});
  EXPECT_EQ(busy[0].barShare, 1);
  EXPECT_EQ(busy[1].barShare, 0.5);
  EXPECT_EQ(busy[2].barShare, 0.125);
  EXPECT_EQ(busy[3].barShare, 0);
  EXPECT_EQ(busy[3].total, StatText::missing());
  // The largest total is 0.6 MB/s, under the floor of 1 MB/s, so the shares are taken of 1e6
  // bytes: 0.6 and 0.15.
  const auto quiet = rowsOf({app("a", 0, 6e5), app("b", 0, 1.5e5)});
  EXPECT_NEAR(quiet[0].barShare, 0.6, 1e-9);
  EXPECT_NEAR(quiet[1].barShare, 0.15, 1e-9);
  // Rates are decimal here, 1.2e5 bytes being 120 KB, and a side without traffic is still spoken
  // as 0 KB/s.
  const auto photos = rowsOf({app("Photos", 0, 2.4e6, 1.2e5, 0, 3), app("Writer", 0, 0, 1e5)});
  EXPECT_EQ(photos[0].spokenLabel, "Photos, 3 processes, reads 2.4 MB/s, writes 120 KB/s");
  EXPECT_EQ(photos[1].spokenLabel, "Writer, reads 0 KB/s, writes 100 KB/s");
}

TEST(TopAppsModels, GPUAppsKeepOnlyTheFirstFiveAtTwoPercentOrMore) {
  using Use = Tile27TopGPUAppsModel::Use;
  const auto rowsOf = [](std::vector<ProcessUsage> apps) {
    return Tile27TopGPUAppsModel(ProcessStats{.topByGPU = std::move(apps)}, false).content;
  };
  // App d at 0.019 falls under the limit of 0.02 that c just meets. Slots are given after that
  // removal, so e moves up to slot 3. A share of 0.2 already counts as a lot; 0.19 does not.
  const auto shown = std::get<std::vector<Tile27TopGPUAppsModel::Row>>(
      rowsOf({app("a", 0, 0, 0, 0.5), app("b", 0, 0, 0, 0.19), app("c", 0, 0, 0, 0.02), app("d", 0, 0, 0, 0.019),
              app("e", 0, 0, 0, 0.2), app("nan", 0, 0, 0, NAN)}));
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].use, Use::aLot);
  EXPECT_EQ(shown[1].use, Use::using_);
  EXPECT_EQ(shown[2].use, Use::using_);
  EXPECT_EQ(shown[3].name, "e");
  EXPECT_EQ(shown[3].slot, 3);
  EXPECT_EQ(shown[3].use, Use::aLot);
  // The cut to five comes before the 2 percent limit: the sixth app at 0.9 does not move up into
  // the room left by the five small ones, and the tile is quiet.
  EXPECT_TRUE(std::holds_alternative<TileQuiet>(rowsOf({app("1", 0, 0, 0, 0.01), app("2", 0, 0, 0, 0.01), app("3", 0, 0, 0, 0.01),
                                                        app("4", 0, 0, 0, 0.01), app("5", 0, 0, 0, 0.01), app("6", 0, 0, 0, 0.9)})));
}

// Makes the minute that starts at 60 * index seconds. Without a mean the sample keeps its time but
// has no stat, which is how a gap is written. Without a maximum the mean is used for it.
MinuteSample minute(int index, std::optional<double> mean, std::optional<double> max = std::nullopt) {
  MinuteSample m{sampleTime(60.0 * index), std::nullopt};
  if (mean) m.stat = MinuteStat{*mean, *mean, max.value_or(*mean)};
  return m;
}

TEST(MemoryTimelineModel, MinutesThenTheNewestSecondOfTheCurrentMinute) {
  const std::vector<MinuteSample> used{minute(0, 4.0 * GiB), minute(1, std::nullopt), minute(2, 8.0 * GiB)};
  // The levels begin one minute earlier than the memory samples, so the two lists have to be
  // matched by time; matched by position, minute 0 would take its level from minute -1.
  const std::vector<MinuteSample> levels{minute(-1, 0), minute(0, 0, 2), minute(1, std::nullopt), minute(2, 0, 1)};
  // The last full minute covers seconds 120 to 179, so the current one starts at 180. Second 179
  // is therefore left out, 181 has no memory value, and 180 with 10 GiB is the newest usable one.
  // Its level is read at the same second: 1, "Tight", not the 0 from second 181.
  const std::vector<TimedValue> usedSeconds{{sampleTime(179), 9.0 * GiB}, {sampleTime(180), 10.0 * GiB},
                                            {sampleTime(181), std::nullopt}};
  const std::vector<TimedValue> levelSeconds{{sampleTime(179), 2}, {sampleTime(180), 1}, {sampleTime(181), 0}};
  const auto m = Tile25TimelineModel::make(used, levels, usedSeconds, levelSeconds, 16 * GiB, true, dark);
  const std::vector<std::optional<double>> values{4, std::nullopt, 8, 10};
  EXPECT_EQ(m.values, values);
  EXPECT_EQ(m.styles[0].word, "Critical");  // the worst level of the minute
  EXPECT_EQ(m.styles[1], StateStyle::noReading(dark));
  EXPECT_EQ(m.styles[3].word, "Tight");
  EXPECT_EQ(m.starts[3], sampleTime(180));
  EXPECT_EQ(m.topGiB, 16);

  // Not live: no now value. The first second of a minute without a sample: none either.
  EXPECT_EQ(Tile25TimelineModel::make(used, levels, usedSeconds, levelSeconds, 16 * GiB, false, dark).values.back(),
            std::nullopt);
  // The 9 GiB at second 179 belongs to the finished minute and must not be carried over as the
  // current value.
  const std::vector<TimedValue> fresh{{sampleTime(179), 9.0 * GiB}, {sampleTime(180), std::nullopt}};
  EXPECT_EQ(Tile25TimelineModel::make(used, levels, fresh, fresh, 16 * GiB, true, dark).values.back(), std::nullopt);
  // The slot for the current minute exists even without any seconds, so the time axis keeps its
  // length.
  EXPECT_EQ(Tile25TimelineModel::make(used, levels, {}, {}, 16 * GiB, true, dark).starts.back(), sampleTime(180));
}

TEST(MemoryTimelineModel, LayoutSpreadsMinutesOnTheInstalledMemory) {
  const std::vector<MinuteSample> used{minute(0, 4.0 * GiB), minute(1, 20.0 * GiB)};
  const auto m = Tile25TimelineModel::make(used, used, {}, {}, 16 * GiB, true, dark);
  // Two minutes and the current slot spread over the width of 100 as x = 0, 50 and 100. 4 GiB
  // gives 108 - 25 = 83; 20 GiB is held at 16, so 108 - 100 = 8.
  const Tile21PressureLayout l = m.layout({100, 112});  // y = 108 - 100 * v / 16
  EXPECT_EQ(l.points[0], (Point{0, 83}));
  EXPECT_EQ(l.points[1], (Point{50, 8}));  // above the installed memory: at the top
  EXPECT_EQ(l.now, std::nullopt);
  EXPECT_EQ(l.spans.back().maxX, 108);
  // Without the installed memory there is no scale for the heights, so the layout is the empty
  // one.
  EXPECT_TRUE(Tile25TimelineModel::make(used, used, {}, {}, std::nullopt, true, dark).layout({100, 112}) ==
              Tile21PressureLayout::empty());
}

TEST(LoadedModelsStart, StartingAndFailureRunOutOnTheClock) {
  // The state is handed each moment by its caller, so the test can step through the deadlines
  // without waiting.
  const Instant t0 = heardAt(0);
  Tile20StartState s;
  s.press(t0);
  EXPECT_TRUE(s.isStarting());
  s.finished(OllamaLaunchResult::started, t0 + 1s);
  EXPECT_TRUE(s.isStarting());  // until Ollama answers or 15 s pass
  s.expire(t0 + 14s);
  EXPECT_TRUE(s.isStarting());
  // The 15 s count from the press. The launch result at 1 s does not move the deadline to 16 s,
  // and the deadline itself already counts as expired.
  EXPECT_EQ(s.nextDeadline(), t0 + 15s);
  s.expire(t0 + 15s);
  EXPECT_FALSE(s.isStarting());

  s.press(t0);
  // New content ends the starting state at once, without any expiry.
  s.contentChanged();
  EXPECT_FALSE(s.isStarting());

  s.press(t0);
  s.finished(OllamaLaunchResult::failedToStart, t0 + 2s);
  EXPECT_FALSE(s.isStarting());
  EXPECT_EQ(s.failure(), OllamaLaunchResult::failedToStart);
  // A failure is shown for 5 s from its result, not from the press: it came at 2 s, is still there
  // at 6 s and is gone at 7 s. After that no deadline is left to wake up for.
  s.expire(t0 + 6s);
  EXPECT_EQ(s.failure(), OllamaLaunchResult::failedToStart);
  s.expire(t0 + 7s);
  EXPECT_EQ(s.failure(), std::nullopt);
  EXPECT_EQ(s.nextDeadline(), std::nullopt);
}

}  // namespace
}  // namespace vorbel
