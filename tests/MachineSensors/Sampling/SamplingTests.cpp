/*
 * Exercises the path from raw readers to a MetricsSnapshot. Pacers decide on which tick a reader
 * is called and when its last value is carried over, the demand boxes tell them what is being
 * looked at, and MacReaders::tick gathers the results into MacReadings, which snapshot() converts.
 * Most tests pass the tick number in by hand and count reader calls, so cadence is checked without
 * waiting. The last test runs the real readers on the live machine.
 */
#include <gtest/gtest.h>

#include "MachineSensors/Sampling/IOReportDemand.h"
#include "MachineSensors/Sampling/MacMachineSource.h"
#include "MachineSensors/Sampling/MacReaders.h"
#include "MachineSensors/Sampling/SamplingPacers.h"
#include "MachineSensors/Sampling/TopListDemand.h"
#include "MachineSensors/Sampling/ExtraPortsBox.h"
#include "Platform/Base/WallClock.h"

namespace vorbel {
namespace {

const IOReportParts powerAndGPU = IOReportParts::powerAndGPU();
const IOReportParts cpuClocks = IOReportParts::cpuClocks();

// The argument marks where a reading came from: fullReading(2) has 2 CPU watts and a core 0 clock
// of 200 MHz, so a merged result shows which input supplied each part. The GPU load is the same in
// all of them.
IOReportReading fullReading(double watts) {
  IOReportReading reading;
  reading.power = PowerStats{.cpuWatts = watts};
  reading.gpu = GPUStats{.load = 0.5};
  reading.clusterClocks = {ClusterClock{.id = "P0", .type = CoreType::performanceCore, .coreIndices = {0}}};
  reading.coreClocksMHz = {{0, watts * 100}};
  return reading;
}

TEST(IOReportReadingTest, RestrictsAndMerges) {
  const IOReportReading a = fullReading(1), b = fullReading(2);
  // The clock part covers both the cluster and the per-core clocks, so restricting to it removes
  // only power and GPU.
  IOReportReading clocksOnly = a;
  clocksOnly.power.reset();
  clocksOnly.gpu.reset();
  EXPECT_EQ(a.restricted(cpuClocks), clocksOnly);
  EXPECT_EQ(a.restricted(IOReportParts::none()), IOReportReading{});

  // Both inputs are full, yet each supplies only the parts it is paired with: power is 1 W from a,
  // the core clock 200 MHz from b.
  const auto merged = IOReportReading::merged({{powerAndGPU, a}, {cpuClocks, b}});
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->power, a.power);
  EXPECT_EQ(merged->coreClocksMHz, b.coreClocksMHz);
  // With no reading behind any entry the result is nullopt, which keeps "nothing was read" apart
  // from a reading whose fields are empty.
  EXPECT_EQ(IOReportReading::merged({{IOReportParts::all(), std::nullopt}}), std::nullopt);
  EXPECT_EQ(IOReportReading::merged({}), std::nullopt);
  IOReportReading noGPU = b;
  noGPU.gpu.reset();
  // A later entry replaces its parts even with a missing value. GPU becomes nullopt instead of
  // falling back to a, while the clocks, which the second entry does not cover, stay from a.
  const auto overridden = IOReportReading::merged({{IOReportParts::all(), a}, {powerAndGPU, noGPU}});
  EXPECT_EQ(overridden->power, b.power);
  EXPECT_EQ(overridden->gpu, std::nullopt);
  EXPECT_EQ(overridden->clusterClocks, a.clusterClocks);
}

TEST(DemandBoxTest, ViewersAndPorts) {
  IOReportDemand demand;
  demand.set(IOReportParts::none(), IOReportDemand::Viewer::dropdown);
  EXPECT_TRUE(demand.showing().empty());
  demand.set(cpuClocks, IOReportDemand::Viewer::menuBar);
  EXPECT_FALSE(demand.wants(powerAndGPU));
  // Any overlap is enough: the menu bar's clocks are among all parts, so a source that supplies
  // everything is wanted.
  EXPECT_TRUE(demand.wants(IOReportParts::all()));
  demand.set(powerAndGPU, IOReportDemand::Viewer::dropdown);
  // Setting none withdraws what this viewer asked for earlier and leaves the other viewers' demand
  // alone.
  demand.set(IOReportParts::none(), IOReportDemand::Viewer::dropdown);
  EXPECT_FALSE(demand.wants(powerAndGPU));

  TopListDemand lists(false);
  EXPECT_FALSE(lists.shown());
  EXPECT_FALSE(lists.allApps());

  // 8188 is dropped before the limit of eight applies, so it takes no place: nine ports remain and
  // only the last, 9, is cut. Duplicates are dropped as well, as the next set() shows.
  ExtraPortsBox ports({8188, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(ports.value(), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  ports.set({8080, 8188, 8080});
  EXPECT_EQ(ports.value(), (std::vector<std::int64_t>{8080}));
}

TEST(PacerTest, EveryNthTickReadsOnItsCadence) {
  // Reads fall on multiples of 5, on tick 1, and on any tick where the second argument of update
  // is true, here tick 7.
  EveryNthTick<int> pacer{.every = 5, .alsoOn = {1}, .value = std::nullopt};
  std::vector<std::int64_t> readOn;
  for (std::int64_t tick = 0; tick <= 12; ++tick) {
    pacer.update(tick, tick == 7, [&]() -> std::optional<int> {
      readOn.push_back(tick);
      // The failed read on tick 5 leaves no value, so tick 6 tries again. The forced read on 7
      // does not shift the cadence: the next one is 10, not 12.
      return tick == 5 ? std::nullopt : std::optional<int>(1);
    });
  }
  EXPECT_EQ(readOn, (std::vector<std::int64_t>{0, 1, 5, 6, 7, 10}));
}

TEST(PacerTest, IOReportSourcesAreCarriedOverUnlessWanted) {
  int powerReads = 0, clockReads = 0;
  // Both sources return full readings, but the clock source's watts start at 101. A power value of
  // 1 or 2 therefore proves that power was taken from the power source alone.
  const std::vector<IOReportSource> sources{
      {powerAndGPU, [&] { return std::optional(fullReading(++powerReads)); }},
      {cpuClocks, [&] { return std::optional(fullReading(100 + ++clockReads)); }}};
  std::vector<IOReportPacer> pacers(2);
  IOReportDemand demand;
  demand.set(cpuClocks, IOReportDemand::Viewer::detailWindow);
  for (std::int64_t tick = 0; tick < 6; ++tick) {
    const PacedIOReport paced = readIOReport(sources, pacers, &demand, tick);
    // Only clocks are wanted, so they are read on all six ticks. Power is read on ticks 0 and 5
    // and reported as held in between, with the watts of its last read.
    EXPECT_EQ(paced.held, tick % 5 == 0 ? IOReportParts::none() : powerAndGPU) << tick;
    EXPECT_EQ(paced.reading->power->cpuWatts, tick < 5 ? 1 : 2) << tick;
  }
  EXPECT_EQ(clockReads, 6);
  EXPECT_EQ(powerReads, 2);

  // Without a demand box nothing is held back: three ticks read power three more times, from 2 to
  // 5.
  std::vector<IOReportPacer> free(2);
  for (std::int64_t tick = 0; tick < 3; ++tick) {
    EXPECT_EQ(readIOReport(sources, free, nullptr, tick).held, IOReportParts::none());
  }
  EXPECT_EQ(powerReads, 5);
}

TEST(PacerTest, DiskCapacityAndFallingFreeSpace) {
  constexpr std::uint64_t GB = 1'000'000'000;
  FakeWallClock wall(WallTime(std::chrono::milliseconds(5000)));
  std::uint64_t raw = 120 * GB;
  std::vector<std::int64_t> fullReads, rawReads;
  std::int64_t tick = 0;
  // Free space is reported 20 GB below the raw figure, so the two cannot be mistaken for each
  // other.
  const auto disk = [&]() -> std::optional<DiskStats> {
    fullReads.push_back(tick);
    return DiskStats{raw - 20 * GB, 500 * GB, WallTime{}, raw};
  };
  const auto diskFreeRaw = [&]() -> std::optional<std::uint64_t> {
    rawReads.push_back(tick);
    return raw;
  };
  DiskReadPacer pacer;
  for (; tick <= 95; ++tick) {
    // The drop of 25,000,000 bytes is over the threshold, so raw reads start and run every 5 ticks
    // from 65. The raw figure then stays flat, and after the sixth read, on tick 90, the fall
    // counts as over and tick 95 reads nothing.
    if (tick == 60) raw -= 25'000'000;  // a fall seen by the full read
    pacer.update(tick, disk, diskFreeRaw, wall);
  }
  EXPECT_EQ(fullReads, (std::vector<std::int64_t>{0, 60}));
  EXPECT_EQ(rawReads, (std::vector<std::int64_t>{65, 70, 75, 80, 85, 90}));
  EXPECT_FALSE(pacer.isFalling);

  // The raw read shifts the anchor by the raw change and stamps the current time.
  DiskReadPacer shifted;
  // Raw free space goes from 120 GB to 119 GB, so the anchor's 100 GB free becomes 99 GB.
  shifted.value = shifted.anchor = DiskStats{100 * GB, 500 * GB, WallTime{}, 120 * GB};
  shifted.readRawFree([&] { return std::optional<std::uint64_t>(119 * GB); }, wall);
  EXPECT_EQ(shifted.value, (DiskStats{99 * GB, 500 * GB, wall.now(), 119 * GB}));
  // Here the raw drop is larger than the anchor's 100 GB free. The unsigned result has to stop at
  // 0, since wrapping round would show an enormous amount of free space.
  shifted.readRawFree([&] { return std::optional<std::uint64_t>(1); }, wall);
  EXPECT_EQ(shifted.value->freeBytes, 0u);
  EXPECT_TRUE(shifted.isFalling);

  // A drop of 19,999,999 bytes is calm, one of 20,000,000 a fall.
  for (const auto& [drop, falls] : {std::pair{19'999'999ull, false}, std::pair{20'000'000ull, true}}) {
    DiskReadPacer p;
    std::uint64_t free = 100 * GB;
    const auto read = [&]() -> std::optional<DiskStats> { return DiskStats{free, 500 * GB, {}, free}; };
    // The first read only sets the level that the second is compared with.
    p.readCapacity(read);
    free -= drop;
    p.readCapacity(read);
    EXPECT_EQ(p.isFalling, falls) << drop;
  }
}

// A reader set whose slots count their calls and give fixed values.
struct CountingSet {
  int processReads = 0;
  int capacityReads = 0;
  // The process and disk slots capture this, so the CountingSet must outlive the readers built
  // from the set. The ten cores report 1000 MHz themselves, while the IOReport slot has clocks for
  // cores 0 to 3 only, which lets a test see which figure wins.
  ReaderSet set() {
    ReaderSet set;
    set.cpuMemory = [] {
      CPUMemoryReading reading;
      for (std::int64_t i = 0; i < 10; ++i) reading.cores.push_back({i, CoreType::general, 0.5, 1000.0});
      reading.memory = MemoryStats{.totalBytes = 100};
      reading.swap = SwapStats{1, 2};
      return std::optional(reading);
    };
    set.processes = [this] { ++processReads; return std::optional(ProcessStats{}); };
    set.disk = [this] { ++capacityReads; return std::optional(DiskStats{1, 2, WallTime{}, 1}); };
    set.ioReport = {{IOReportParts::all(), [] {
                       IOReportReading reading = fullReading(3);
                       reading.coreClocksMHz = {{0, 3000}, {1, 3000}, {2, 3000}, {3, 3000}};
                       return std::optional(reading);
                     }}};
    set.lowPowerMode = [] { return true; };
    return set;
  }
};

TEST(MacReadersTest, TickPacesProcessesAndHoldsIOReport) {
  CountingSet counting;
  auto lists = std::make_shared<TopListDemand>(false);
  MacReaders readers(counting.set(), LocalAIReaders{}, lists, std::make_shared<IOReportDemand>());
  std::vector<MacReadings> ticks;
  for (int tick = 0; tick < 8; ++tick) {
    // Turning on all apps makes this tick read processes although it is off the cadence.
    if (tick == 7) lists->setAllApps(true);
    ticks.push_back(readers.tick());
  }
  EXPECT_EQ(counting.processReads, 4);  // ticks 0, 1, 5 and the picker opening on 7
  EXPECT_EQ(counting.capacityReads, 1);
  EXPECT_EQ(ticks[0].ioReportHeld, IOReportParts::none());
  // The demand box is empty, so after tick 0 the only source is held and its reading is repeated
  // unchanged.
  EXPECT_EQ(ticks[1].ioReportHeld, IOReportParts::all());
  EXPECT_EQ(ticks[1].ioReport, ticks[0].ioReport);

  const MetricsSnapshot first = ticks[0].snapshot(WallTime{}, MachineID::thisMac());
  EXPECT_EQ(first.powerAndGPUHeld, std::nullopt);
  EXPECT_EQ(first.cpuClocksHeld, std::nullopt);
  ASSERT_TRUE(first.cpu);
  // An IOReport clock replaces the core's own figure where there is one: core 3 shows 3000 MHz,
  // core 4 keeps 1000.
  EXPECT_EQ(first.cpu->cores[3].clockMHz, 3000.0);
  EXPECT_EQ(first.cpu->cores[4].clockMHz, 1000.0);
  EXPECT_EQ(first.lowPowerMode, true);
  EXPECT_EQ(first.memory, (MemoryStats{.totalBytes = 100}));
  const MetricsSnapshot second = ticks[1].snapshot(WallTime{}, MachineID::thisMac());
  EXPECT_EQ(second.powerAndGPUHeld, true);
  EXPECT_EQ(second.cpuClocksHeld, true);
}

TEST(MacReadingsTest, SnapshotPartsFromReadings) {
  MacReadings readings;
  // A limit without a usage figure is still enough to give the snapshot a GPU entry.
  readings.gpuMemory = GPUMemoryReading{std::nullopt, 64};
  readings.ollama = OllamaStats{};
  // Stats and an absence reason contradict each other, and the stats win: the snapshot drops the
  // reason.
  readings.ollamaAbsence = OllamaAbsence::notInstalled;
  readings.cpuMemory = CPUMemoryReading{};  // no cores
  // The snapshot lists each kind once and in its own order, so llamaServer comes out ahead of
  // lmStudio.
  readings.runners = {{RunnerKind::lmStudio}, {RunnerKind::llamaServer}, {RunnerKind::lmStudio}};
  const MetricsSnapshot snapshot = readings.snapshot(WallTime{}, MachineID::thisMac());
  EXPECT_EQ(snapshot.runnersSeen, (std::vector<RunnerKind>{RunnerKind::llamaServer, RunnerKind::lmStudio}));
  EXPECT_EQ(snapshot.gpu, (GPUStats{.memoryLimitBytes = 64}));
  EXPECT_EQ(snapshot.ollamaAbsence, std::nullopt);
  EXPECT_EQ(snapshot.cpu, std::nullopt);
  EXPECT_EQ(snapshot.power, std::nullopt);
  EXPECT_EQ(snapshot.lowPowerMode, false);
}

TEST(MacReadersTest, FirstTickCarriesTheFirstOllamaPoll) {
  LocalAIReaders localAI;
  OllamaStats stats;
  stats.models.push_back(OllamaModel{});
  localAI.ollama = std::make_unique<OllamaPoller>(
      [stats](std::stop_token) { return OllamaReading{stats, std::nullopt}; });
  localAI.runners = std::make_unique<RunnerMonitor>(nullptr, nullptr);
  MacReaders readers(ReaderSet{}, std::move(localAI), nullptr, nullptr);
  // The poll's answer must be in the very first tick. The null demand boxes passed above are
  // accepted too.
  const MacReadings first = readers.tick();
  EXPECT_EQ(first.ollama, stats);
  // The runner monitor already reports Ollama's state: one model loaded, none in GPU memory.
  ASSERT_TRUE(first.runners);
  EXPECT_EQ(first.runners->front().kind, RunnerKind::ollama);
  EXPECT_EQ(first.runners->front().status, RunnerStatus::unknown);

  // Without local AI readers both Ollama fields stay empty: nobody looked, which differs from
  // looking and finding it absent.
  MacReaders speedTest{ReaderSet{}};
  const MacReadings plain = speedTest.tick();
  EXPECT_EQ(plain.ollama, std::nullopt);
  EXPECT_EQ(plain.ollamaAbsence, std::nullopt);
}

// The live machine: two ticks of the real readers give the parts every Linux machine has.
TEST(LiveSourceTest, ThisMachineGivesCPUMemorySwapAndDisk) {
  MacReaders readers(ReaderSet::make(false, "", nullptr, {.root = "/", .powerProfile = [] {
                                                            return std::optional<std::string>();
                                                          }}));
  readers.tick();
  const MetricsSnapshot snapshot = readers.tick().snapshot(WallTime{}, MachineID::thisMac());
  ASSERT_TRUE(snapshot.cpu);
  EXPECT_FALSE(snapshot.cpu->cores.empty());
  EXPECT_TRUE(snapshot.memory);
  EXPECT_TRUE(snapshot.swap);
  EXPECT_TRUE(snapshot.disk);
  EXPECT_TRUE(snapshot.swapActivity);
  EXPECT_TRUE(snapshot.diskActivity);
}

}  // namespace
}  // namespace vorbel
