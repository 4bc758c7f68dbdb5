/*
 * Produces a stream of made-up but coherent snapshots from seeded random walks and bursts. Each
 * `next()` moves the state on by one tick: core loads heat the CPU die, GPU load and CPU heat warm
 * the GPU die, and those values then set clocks, fans, power, thermal levels and battery drain.
 * Memory pressure separately drives the memory figures and swap. All draws come from the one
 * `random_`, so the snapshots depend on the seed, the times passed in and the number of earlier
 * calls.
 */
#include "MockSource/MockGenerator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "ZidedezUzar/Board/ChipProfile.h"

// Each step below keeps its order of draws and of arithmetic: changing either changes every
// snapshot after it.

namespace vorbel {

namespace {

using namespace std::chrono_literals;

constexpr double gib = 1073741824.0;  // 2^30
constexpr double megabyte = 1'000'000.0;
constexpr std::uint64_t memoryBytes = 51'539'607'552;  // 48 GiB
constexpr double memoryGiB = 48;
constexpr std::uint64_t diskTotalBytes = 994'662'584'320;
constexpr std::uint64_t diskFreeBytes = 612'000'000'000;
constexpr double gpuFullClockMHz = 1600;
constexpr double fanMinRPM = 1200;
constexpr double fanMaxRPM = 5800;
constexpr double hotSpikeLevel = 0.97;
constexpr std::uint64_t modelBytes = 6'442'450'944;  // 6 GiB
constexpr auto modelKeptFor = 300s;

// Resting load per core, used both as the walk's start and as the target it is pulled back to. The
// index is the core number used by `clusters`.
constexpr std::array<double, MockGenerator::coreCount> baseLoads{
    0.12, 0.16, 0.08, 0.22, 0.14, 0.09, 0.15, 0.07, 0.19,
    0.11, 0.13, 0.16, 0.38, 0.14, 0.46, 0.10, 0.26, 0.18};
// Must equal the first core of cluster S0, because the spike levels and the two load means split
// the cores here.
constexpr std::size_t firstSuperCore = 12;

struct Cluster {
  std::string_view id;
  CoreType type;
  std::size_t firstCore;
  std::size_t lastCore;
  double lowestMHz;
  double fullMHz;
};

// Core ranges include both ends and together cover every core once; a core left out would get no
// clock in `cpuStats`.
constexpr std::array<Cluster, 3> clusters{{
    {"P0", CoreType::performanceCore, 0, 5, 970, 3600},
    {"P1", CoreType::performanceCore, 6, 11, 970, 3600},
    {"S0", CoreType::superCore, 12, 17, 1260, 4500},
}};

// Resting figures for one app. `next()` scales them by a small random share on each tick; the disk
// values are megabytes per second.
struct RunningApp {
  std::int32_t pid;
  std::string_view name;
  std::optional<std::string_view> bundleID;
  double cpuPercent;
  double memoryGiB;
  double readMB;
  double writeMB;
  double gpuShare;
};

const std::array<RunningApp, 7> runningApps{{
    {412, "Google Chrome", "com.google.Chrome", 31, 4.2, 3.1, 5.4, 0.08},
    {733, "Xcode", "com.apple.dt.Xcode", 14, 3.0, 1.2, 22.0, 0.03},
    {1021, "Ollama", "com.electron.ollama", 7, 9.1, 180.0, 0.1, 0.45},
    {388, "Finder", "com.apple.finder", 3, 0.4, 0.2, 0.05, 0.01},
    {902, "Music", "com.apple.Music", 2, 0.8, 0.6, 0, 0.004},
    {515, "Mail", "com.apple.mail", 1, 1.2, 0, 0.3, 0},
    {1204, "zsh in Terminal", std::nullopt, 2.5, 1.0, 0.1, 0.1, 0},
}};
constexpr std::int32_t spikingAppPID = 733;  // takes the CPU spike's extra load

constexpr std::array<std::pair<std::string_view, std::string_view>, 12> installedApps{{
    {"Calendar", "com.apple.iCal"},
    {"Notes", "com.apple.Notes"},
    {"Preview", "com.apple.Preview"},
    {"Safari", "com.apple.Safari"},
    {"Messages", "com.apple.MobileSMS"},
    {"Reminders", "com.apple.reminders"},
    {"Photos", "com.apple.Photos"},
    {"Terminal", "com.apple.Terminal"},
    {"TextEdit", "com.apple.TextEdit"},
    {"System Settings", "com.apple.systempreferences"},
    {"Activity Monitor", "com.apple.ActivityMonitor"},
    {"Slack", "com.tinyspeck.slackmacgap"},
}};
constexpr std::size_t topCount = 6;

// The clock throttling and the heavy pressure level both start from this limit, so they move
// together if the profile changes.
double cpuHotF() { return ChipProfile::m5Pro().cpuTempF.hotAt; }

RandomWalk walk(double value, double pull, double noise, double lower, double upper) {
  return RandomWalk{value, pull, noise, lower, upper};
}

// The two trailing zeros start the burst idle, with no ticks left.
Burst burst(double chance, std::int64_t shortest, std::int64_t longest, double lowest,
            double highest) {
  return Burst{chance, shortest, longest, lowest, highest, 0, 0};
}

// Gibibytes as a byte count, cut toward zero.
std::uint64_t bytesOfGiB(double value) { return static_cast<std::uint64_t>(value * gib); }

// `count` must not be zero, as it is the divisor.
double mean(const double* first, std::size_t count) {
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += first[i];
  return sum / static_cast<double>(count);
}

std::optional<std::string> optionalText(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return std::string(*text);
}

// Names in the order people expect in a list (case-insensitive first, numbers by value), the
// way the system's own lists sort app names.
bool namesInListOrder(const std::string& a, const std::string& b) {
  static const std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale("en_US"), status));
    if (made) made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    return made;
  }();
  // If ICU cannot supply a collator, names fall back to plain byte order.
  if (!collator) return a < b;
  UErrorCode status = U_ZERO_ERROR;
  return collator->compareUTF8(a, b, status) == UCOL_LESS;
}

// Every app the alert rules can offer: the running apps, then the installed ones, by name.
// The list never changes, so it is sorted once.
const std::vector<AlertApp>& allApps() {
  static const std::vector<AlertApp> apps = [] {
    std::vector<AlertApp> list;
    for (const auto& app : runningApps) {
      list.push_back(AlertApp{std::string(app.name), optionalText(app.bundleID)});
    }
    for (const auto& [name, bundleID] : installedApps) {
      list.push_back(AlertApp{std::string(name), std::string(bundleID)});
    }
    // The stable sort leaves running apps ahead of installed ones when their names compare equal.
    std::stable_sort(list.begin(), list.end(), [](const AlertApp& a, const AlertApp& b) {
      return namesInListOrder(a.name, b.name);
    });
    return list;
  }();
  return apps;
}

// The first `topCount` apps that pass `keep`, highest `key` first; equal keys keep list order.
template <class Key, class Keep>
std::vector<ProcessUsage> top(const std::vector<ProcessUsage>& apps, Key key, Keep keep) {
  std::vector<ProcessUsage> chosen;
  std::copy_if(apps.begin(), apps.end(), std::back_inserter(chosen), keep);
  std::stable_sort(chosen.begin(), chosen.end(),
                   [&](const ProcessUsage& a, const ProcessUsage& b) { return key(a) > key(b); });
  if (chosen.size() > topCount) chosen.resize(topCount);
  return chosen;
}

// The busiest core sets the clock of its whole cluster, which is at full speed from a load of
// about 0.71. In S0 a highest load of 0.4 gives busy 0.56 and 1260 + 3240 * 0.56 = 3074 MHz.
std::vector<ClusterClock> clusterClocks(const std::array<double, MockGenerator::coreCount>& loads,
                                        double cpuDieF) {
  std::vector<ClusterClock> clocks;
  for (const Cluster& cluster : clusters) {
    double highest = loads[cluster.firstCore];
    for (std::size_t i = cluster.firstCore + 1; i <= cluster.lastCore; ++i) {
      highest = std::max(highest, loads[i]);
    }
    const double busy = std::min(highest * 1.4, 1.0);
    double f = cluster.lowestMHz + (cluster.fullMHz - cluster.lowestMHz) * busy;
    // Throttling: every degree above the hot limit takes off 130 MHz, with the cluster's lowest
    // clock as the floor below.
    f = f + std::max(cpuDieF - cpuHotF(), 0.0) * (-130);
    ClusterClock clock{std::string(cluster.id), cluster.type, {}, std::nullopt, cluster.fullMHz};
    for (std::size_t i = cluster.firstCore; i <= cluster.lastCore; ++i) {
      clock.coreIndices.push_back(static_cast<std::int64_t>(i));
    }
    clock.clockMHz = cluster.lowestMHz <= f ? f : cluster.lowestMHz;
    clocks.push_back(std::move(clock));
  }
  return clocks;
}

// Finds each core's type and clock by looking its index up in the clusters; a core that no cluster
// lists stays a performance core without a clock.
CPUStats cpuStats(const std::array<double, MockGenerator::coreCount>& loads,
                  const std::vector<ClusterClock>& clocks) {
  std::vector<CoreStats> cores;
  for (std::size_t i = 0; i < loads.size(); ++i) {
    const auto index = static_cast<std::int64_t>(i);
    CoreStats core{index, CoreType::performanceCore, loads[i], std::nullopt};
    const auto owner = std::find_if(clocks.begin(), clocks.end(), [&](const ClusterClock& clock) {
      return std::find(clock.coreIndices.begin(), clock.coreIndices.end(), index) !=
             clock.coreIndices.end();
    });
    if (owner != clocks.end()) {
      core.type = owner->type;
      core.clockMHz = owner->clockMHz;
    }
    cores.push_back(core);
  }
  return CPUStats::fromClusterClocks(std::move(cores), clocks);
}

// Derives the named sensors from the two die temperatures. The SSD and battery follow the CPU only
// faintly: at 130 they read 97 and 89.
TemperatureStats temperatures(double c, double gd) {
  return TemperatureStats{c, gd,
                          {{"Super cores", c + 2},
                           {"Performance cores", c - 6},
                           {"GPU", gd},
                           {"SSD", (c - 110) * 0.1 + 95},
                           {"Battery", (c - 110) * 0.05 + 88}}};
}

GPUStats gpuStats(double g, double gd) {
  // The clock climbs from 338 to 1600 MHz and stays there once the load passes about 0.77; a load
  // of 0.5 gives about 1158.
  const double base = g * 1.3 < 1 ? g * 1.3 * 1262 + 338 : gpuFullClockMHz;
  GPUStats gpu;
  // Stretches the walk's range so that the resting 0.07 shows as 0.32 while 1 still shows as 1.
  gpu.load = (g - 0.07) * 0.68 / 0.93 + 0.32;
  // Above 212 degrees each further degree costs 70 MHz, but never below 338.
  gpu.clockMHz = std::max(base - std::max(gd - 212, 0.0) * 70, 338.0);
  gpu.maxClockMHz = gpuFullClockMHz;
  return gpu;
}

ThermalState thermalState(double c) {
  if (c >= 220) return ThermalState::serious;
  if (c >= 205) return ThermalState::fair;
  return ThermalState::nominal;
}

// Heavy begins three degrees above the hot limit, so the clocks are already being cut by then. The
// order of the tests matters, as the hotter case must be tried first.
ThermalPressure thermalPressure(double c) {
  if (c >= cpuHotF() + 3) return ThermalPressure::heavy;
  if (c >= 205) return ThermalPressure::moderate;
  return ThermalPressure::nominal;
}

// Adds 6 W to the package power for the rest of the machine, which also keeps the divisor above
// zero. The time left is 72 Wh over that draw, rounded to whole minutes: 12 W of package power
// gives 18 W, 4 hours and 14400 seconds. The rate is negative because the battery is discharging.
BatteryStats battery(const PowerStats& power) {
  const double f = power.packageWatts ? *power.packageWatts + 6 : 6;
  return BatteryStats{-f, 60 * std::round(72 / f * 3600 / 60), true};
}

}  // namespace

struct MockGenerator::CoreLoads {
  std::array<double, coreCount> loads;
  double mean;
  double superMean;
  double perfMean;
};

// Each walk starts at or near its resting target, so the first snapshots look settled instead of
// drifting in from zero.
MockGenerator::MockGenerator(MachineID machineID, bool forceHot, std::uint64_t seed)
    : machineID_(std::move(machineID)),
      forceHot_(forceHot),
      random_{seed},
      cpuSpike_(burst(0.015, 15, 60, 0.75, 0.98)),
      gpuSpike_(burst(0.01, 15, 45, 0.75, 0.99)),
      aneBurst_(burst(0.01, 15, 40, 1.6, 3.4)),
      pressureEvent_(burst(0.006, 20, 60, 0.55, 0.88)),
      networkBurst_(burst(0.01, 5, 14, 14.0, 28.0)),
      gpuLoad_(walk(0.07, 0.15, 0.03, 0, 1)),
      cpuDie_(walk(123, 0.1, 0.6, 90, 230)),
      gpuDie_(walk(116, 0.07, 0.5, 90, 230)),
      fan_(walk(2100, 0.1, 12, fanMinRPM, fanMaxRPM)),
      pressure_(walk(0.24, 0.07, 0.02, 0.02, 1)),
      appGiB_(walk(22.1, 0.1, 0.05, 10, 40)),
      wiredGiB_(walk(6.4, 0.1, 0.03, 5, 8)),
      downMB_(walk(4.2, 0.12, 0.8, 0.1, 60)),
      upMB_(walk(0.3, 0.15, 0.08, 0.02, 20)) {
  for (std::size_t i = 0; i < coreCount; ++i) cores_[i] = walk(baseLoads[i], 0.12, 0.05, 0.01, 1);
}

MockGenerator::CoreLoads MockGenerator::stepCores() {
  // When `forceHot_` is set the spike is not ticked at all: it makes no draws and stays idle, so a
  // hot generator follows a different random sequence from a normal one with the same seed.
  const std::optional<double> level = forceHot_ ? hotSpikeLevel : cpuSpike_.tick(random_);
  CoreLoads result{};
  for (std::size_t i = 0; i < coreCount; ++i) {
    double target = baseLoads[i];
    // A spike can raise a core's target but not lower it. Performance cores get 85% of the level:
    // 0.8 for the super cores means 0.68 for them.
    if (level) target = std::max(baseLoads[i], i >= firstSuperCore ? *level : *level * 0.85);
    result.loads[i] = cores_[i].step(target, random_);
  }
  result.mean = mean(result.loads.data(), coreCount);
  result.superMean = mean(result.loads.data() + firstSuperCore, coreCount - firstSuperCore);
  result.perfMean = mean(result.loads.data(), firstSuperCore);
  return result;
}

// Rests at 0.07 between spikes. As in `stepCores`, the forced level bypasses the burst and its
// draws.
double MockGenerator::stepGPULoad() {
  double target = hotSpikeLevel;
  if (!forceHot_) target = gpuSpike_.tick(random_).value_or(0.07);
  return gpuLoad_.step(target, random_);
}

MetricsSnapshot MockGenerator::next(WallTime at) {
  MetricsSnapshot s;
  s.timestamp = at;
  s.machineID = machineID_;

  const CoreLoads cores = stepCores();
  // Super cores weigh 60% in the heat. The resting loads aim for about 126 degrees and the forced
  // hot loads for about 221, just past the 220 at which `thermalState` turns serious.
  const double c = cpuDie_.step((cores.superMean * 0.6 + cores.perfMean * 0.4) * 135 + 98, random_);
  const double g = stepGPULoad();
  // The GPU die is heated mainly by its own load, with a fifth of the CPU die's distance from 133
  // added, so it needs this tick's `c` first.
  const double gd = gpuDie_.step((c - 133) * 0.2 + (g * 108 + 106), random_);
  s.cpu = cpuStats(cores.loads, clusterClocks(cores.loads, c));
  s.temperatures = temperatures(c, gd);

  // Fans follow the CPU die from 104 °F (slowest) to 199 °F (fastest).
  const double x = (c - 104) / 95;
  // At 123 degrees x is 0.2 and the target 2120 RPM. Clamping x keeps the target within the fans'
  // range, and the walk makes the speed lag behind the heat.
  const double rpm = fan_.step(x >= 0 ? std::min(x, 1.0) * 4600 + 1200 : 1200, random_);
  // The second fan runs 3% faster than the first, capped so that it cannot exceed the stated
  // maximum.
  s.fans = std::vector<FanReading>{{0, rpm, fanMinRPM, fanMaxRPM},
                                   {1, std::min(rpm * 1.03, fanMaxRPM), fanMinRPM, fanMaxRPM}};

  // Power.
  const std::optional<double> aneLevel = aneBurst_.tick(random_);
  // The jitter is drawn only during a burst, so the number of draws per tick varies. The lowest
  // burst level is 1.6, so the result stays positive.
  const double ane = aneLevel ? random_.inClosedRange(-0.3, 0.3) + *aneLevel : 0.02;
  // A fractional power of a negative load would be NaN, which is why the load walks have lower
  // bounds of zero or more.
  const double gpuW = std::pow(g, 1.3) * 38 + 0.3;
  const double cpuW = std::pow(cores.mean, 1.15) * 46 + 0.8;
  const double dramW = (cores.mean + g) * 2.5 * 0.5 + 0.6;
  const double packageW = dramW + (ane + (gpuW + cpuW));
  s.power = PowerStats{cpuW, gpuW, ane, dramW, packageW};

  // Memory and swap.
  const double p = pressure_.step(pressureEvent_.tick(random_).value_or(0.24), random_);
  // App memory grows with pressure above its resting 0.24: at 0.8 the target is 0.56 * 16 + 22.1 =
  // 31.06 GiB.
  const double app = appGiB_.step(std::max(p - 0.24, 0.0) * 16 + 22.1, random_);
  const double wired = wiredGiB_.step(6.4, random_);
  const double compressed = std::max(p - 0.3, 0.0) * 9 + 2.5;
  // The cache gives way as app and compressed memory grow. With app at 31.06 and compressed at 7
  // it falls from 13.2 to about 3.33 GiB.
  double cached = std::max(13.2 - (app - 22.1) * 0.8 - (compressed - 2.5) * 0.6, 0.8);
  // Trims the cache when the parts plus a 0.3 GiB reserve exceed the installed memory. Continuing
  // that example with 6.4 wired, the sum is 48.09, so the cache loses 0.09.
  const double over = app + wired + compressed + cached + 0.3 - memoryGiB;
  if (over > 0) cached = std::max(cached - over, 0.0);
  if (p > 0.6) {
    // Closes 5% of the gap to the target on each tick and never shrinks while pressure is above
    // 0.6; at a pressure of 0.8 the target is 1.6 GiB.
    swapGiB_ = swapGiB_ + std::max((p - 0.6) * 8 - swapGiB_, 0.0) * 0.05;
  } else {
    swapGiB_ = swapGiB_ * 0.995;
    // Decay by a fixed fraction would take very long to reach zero, and a tiny remainder would
    // still be reported below as a swap total of 1 GiB.
    if (swapGiB_ < 0.01) swapGiB_ = 0;
  }
  MemoryStats memory;
  memory.appBytes = bytesOfGiB(std::max(app, 0.0));
  memory.wiredBytes = bytesOfGiB(std::max(wired, 0.0));
  memory.compressedBytes = bytesOfGiB(compressed);
  memory.cachedBytes = bytesOfGiB(cached);
  memory.usedBytes = memory.appBytes + memory.wiredBytes + memory.compressedBytes;
  memory.totalBytes = memoryBytes;
  const std::uint64_t taken = memory.usedBytes + memory.cachedBytes;
  // The subtraction is unsigned, so it is guarded against wrapping to a huge free count.
  memory.freeBytes = taken < memoryBytes ? memoryBytes - taken : 0;
  memory.pressure = p;
  memory.pressureLevel = p < 0.5    ? MemoryPressureLevel::normal
                         : p >= 0.8 ? MemoryPressureLevel::critical
                                    : MemoryPressureLevel::warn;
  s.memory = memory;
  // The swap total is the used amount rounded up to whole GiB: 1.3 in use gives a total of 2, and
  // no use gives 0.
  s.swap = SwapStats{bytesOfGiB(std::max(swapGiB_, 0.0)),
                     swapGiB_ > 0 ? bytesOfGiB(std::ceil(swapGiB_)) : 0};

  // Network.
  const std::optional<double> n = networkBurst_.tick(random_);
  const double down = downMB_.step(n ? *n : 4.2, random_);
  // Uploads rise with the same burst but far less: a 20 MB/s download burst aims for 1.5 MB/s up.
  const double up = upMB_.step(n ? *n * 0.06 + 0.3 : 0.3, random_);
  s.network = NetworkStats{down * megabyte, up * megabyte};
  s.disk = DiskStats{diskFreeBytes, diskTotalBytes, std::nullopt, std::nullopt};

  // Apps: the spiking app takes extra CPU while the CPU spike lasts.
  const double boost = cpuSpike_.ticksLeft >= 1 ? cpuSpike_.currentLevel * 700 : 0;
  std::vector<ProcessUsage> apps;
  for (const RunningApp& app : runningApps) {
    // One share scales an app's CPU, disk and GPU use together; memory has its own, narrower one.
    // Both are drawn for every app, which keeps the number of draws here fixed.
    const double share = random_.inClosedRange(0.88, 1.12);
    const double memoryShare = random_.inClosedRange(0.99, 1.01);
    ProcessUsage usage;
    usage.pid = app.pid;
    usage.name = std::string(app.name);
    usage.bundleID = optionalText(app.bundleID);
    usage.cpuPercent = (app.pid == spikingAppPID ? boost : 0) + app.cpuPercent * share;
    usage.memoryBytes = bytesOfGiB(std::max(app.memoryGiB * memoryShare, 0.0));
    usage.diskReadBytesPerSecond = app.readMB * megabyte * share;
    usage.diskWriteBytesPerSecond = app.writeMB * megabyte * share;
    usage.gpuShare = app.gpuShare * share;
    usage.processCount = 1;
    apps.push_back(std::move(usage));
  }
  const auto everyApp = [](const ProcessUsage&) { return true; };
  ProcessStats processes;
  processes.topByCPU = top(apps, [](const ProcessUsage& a) { return a.cpuPercent; }, everyApp);
  processes.topByMemory = top(apps, [](const ProcessUsage& a) { return a.memoryBytes; }, everyApp);
  processes.topByDisk = top(apps, [](const ProcessUsage& a) { return a.diskBytesPerSecond(); }, everyApp);
  // Apps that use no GPU are left out, so this list has five entries while the others are cut to
  // six.
  processes.topByGPU = top(apps, [](const ProcessUsage& a) { return a.gpuShare; },
                           [](const ProcessUsage& a) { return a.gpuShare > 0; });
  processes.allApps = allApps();
  s.processes = std::move(processes);

  // The fake model stays loaded for its keep time, then loads again at the sample instant.
  const WallTime loadedAt =
      ollamaLoadedAt_ && at - *ollamaLoadedAt_ < modelKeptFor ? *ollamaLoadedAt_ : at;
  // Kept for the next call. The model reloads once 300 seconds have passed, so the expiry set
  // below is later than the snapshot's own time.
  ollamaLoadedAt_ = loadedAt;
  OllamaModel model;
  model.name = "model-1";
  model.sizeBytes = modelBytes;
  model.vramBytes = modelBytes;
  model.expiresAt = loadedAt + modelKeptFor;
  s.ollama = OllamaStats{{std::move(model)}};

  s.gpu = gpuStats(g, gd);
  s.runners = std::vector<RunnerState>{
      RunnerState{RunnerKind::ollama, RunnerStatus::idle, std::nullopt, {}, std::nullopt}};
  s.thermalState = thermalState(c);
  s.thermalPressure = thermalPressure(c);
  // Reports only growth since the previous snapshot; shrinking swap counts as zero. The previous
  // value must be replaced after this line, or the difference would vanish.
  s.swapActivity = SwapActivity{std::max(swapGiB_ - previousSwapGiB_, 0.0) * gib};
  previousSwapGiB_ = swapGiB_;
  // The first rate grows with the square of the mean load and the second in proportion to it: a
  // mean of 0.5 gives 6.3 and 4.6 MB/s.
  s.diskActivity = DiskActivity{(cores.mean * 24 * cores.mean + 0.3) * megabyte,
                                (9 * cores.mean + 0.1) * megabyte};
  // Dereferences `s.power`, so it has to come after the power step.
  s.battery = battery(*s.power);
  s.lowPowerMode = false;
  return s;
}

}  // namespace vorbel
