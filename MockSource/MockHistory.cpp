/*
 * Replays a fixed list of instants through a seeded generator, lets an optional hook alter or drop
 * each sample, and records the rest in order into a store whose clock stands still. The tile
 * variant uses a hook that turns a sample's age into staged CPU and GPU heat, then derives the
 * thermal flags from the hotter die. The instants, the ages and the store's clock all derive from
 * one reference instant, so they move together.
 */
#include "MockSource/MockHistory.h"

#include <algorithm>
#include <cmath>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "MockSource/MockGenerator.h"
#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Board/MachineInfo.h"

namespace vorbel {

namespace {

using namespace std::chrono_literals;

// Falls on second 59 of its minute, so the 300 s live span starts exactly on a minute (1793736960
// = 29895616 * 60) and the minute samples stop right before it.
constexpr std::int64_t referenceSeconds = 1'793'737'259;

// Eases a 0 to 1 ramp so that its slope is flat at both ends: 0.25 gives 0.15625, 0.5 stays 0.5.
double smooth(double x) { return x * x * (3 - 2 * x); }

// A ramp that is 0 at `zeroAt` seconds of age and 1 at `zeroAt + span` (span negative: the
// ramp rises as the age falls).
double ramp(double age, double zeroAt, double span) {
  return std::clamp((age - zeroAt) / span, 0.0, 1.0);
}

// Rounds down where C++ division rounds toward zero, so instants before 1970 land in the right
// minute: -1 / 60 gives -1, not 0. b must not be 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The CPU part of the tile shaping: die temperature, super-core load and clock.
struct CPUShape {
  double dieF;
  double load;
  double clockMHz;
};

// Missing readings count as 180 degrees, no load and 4500 MHz. Only three tenths of the heat above
// 180 is kept, which flattens the generator's own peaks: 200 becomes 186.
CPUShape shapeCPU(const MetricsSnapshot& s, std::int64_t a, double b, double hot) {
  const double t = s.temperatures ? s.temperatures->cpuDieF.value_or(180) : 180;
  const ThrottleSignals throttle = s.throttle();
  CPUShape shape{t <= 180 ? t : (t - 180) * 0.3 + 180, throttle.cpuLoad.value_or(0), 0};
  shape.clockMHz = shape.load >= 0.5 ? 4500 : std::min(4500.0, throttle.cpuClockMHz.value_or(4500));
  // These two seconds come after the episode, where k is 0, so they return early with fixed
  // values.
  if (a == 39 || a == 40) return CPUShape{hot + 3, 0.9, 4050};
  // The episode's weight: 0 at age 235, 1 from 195 to 115, and 0 again at 78. At age 215 it is
  // 0.5, which lifts a die at 180 to 198.5.
  const double k = smooth(ramp(b, 235, -40)) * (1 - smooth(ramp(b, 115, -37)));
  if (k > 0) {
    shape.dieF = shape.dieF + k * (217 - shape.dieF);
    shape.load = std::max(shape.load, k * 0.4 + 0.55);
    // Needs the die temperature blended above. Each degree past the hot mark costs 130 MHz, so 10
    // degrees over gives 3200; otherwise the clock climbs toward 4500 and reaches it once k is
    // 0.625.
    shape.clockMHz = hot < shape.dieF
                         ? 4500 - (shape.dieF - hot) * 130
                         : shape.clockMHz + std::min(k * 1.6, 1.0) * (4500 - shape.clockMHz);
  }
  return shape;
}

// The GPU part: die temperature, load and clock.
struct GPUShape {
  double dieF;
  double load;
  double clockMHz;
};

GPUShape shapeGPU(const MetricsSnapshot& s, std::int64_t a, double b, double hot) {
  const double e = s.gpu ? s.gpu->clockMHz.value_or(1600) : 1600;
  const double f = s.gpu ? s.gpu->load.value_or(0) : 0;
  const double h = s.temperatures ? s.temperatures->gpuDieF.value_or(180) : 180;
  GPUShape shape{h <= 180 ? h : (h - 180) * 0.3 + 180, f, 0};
  if (a == 19 || a == 20) return GPUShape{hot + 3, 0.9, 1150};
  shape.clockMHz = e > 1600 || f >= 0.5 ? 1600 : e;
  // Full weight lasts from age 255 to 200, so this episode starts before the CPU one and overlaps
  // its beginning.
  const double k = smooth(ramp(b, 285, -30)) * (1 - smooth(ramp(b, 200, -25)));
  if (k > 0) {
    shape.dieF = shape.dieF + k * (218 - shape.dieF);
    shape.clockMHz = hot < shape.dieF
                         ? 1600 - (shape.dieF - hot) * 70
                         : shape.clockMHz + std::min(k * 1.6, 1.0) * (1600 - shape.clockMHz);
    shape.load = std::max(shape.load, k * 0.4 + 0.55);
  }
  return shape;
}

// Cores are matched to a cluster by index, which keeps the cluster average and its cores in step.
// Clusters of other types keep their readings.
void applySuperCores(CPUStats& cpu, double load, double clockMHz) {
  for (ClusterStats& cluster : cpu.clusters) {
    if (cluster.type != CoreType::superCore) continue;
    cluster.averageLoad = load;
    cluster.clockMHz = clockMHz;
    for (CoreStats& core : cpu.cores) {
      if (std::find(cluster.coreIndices.begin(), cluster.coreIndices.end(), core.index) ==
          cluster.coreIndices.end()) {
        continue;
      }
      core.load = load;
      core.clockMHz = clockMHz;
    }
  }
}

}  // namespace

MockHistory::MockHistory(std::uint64_t seed, const Adjust& adjust)
    : store(std::make_shared<HistoryStore>(
          MachineID::thisMac(), std::nullopt, [] { return referenceDate(); }, calendar())),
      entry{MachineInfo::demo(), MachineStatus::waiting, std::nullopt, std::nullopt} {
  MockGenerator generator(MachineID::thisMac(), false, seed);
  for (const WallTime instant : timeline()) {
    // Draws even when the hook then drops the sample, so a drop does not shift the numbers of
    // later samples.
    std::optional<MetricsSnapshot> sample = generator.next(instant);
    if (adjust) sample = adjust(std::move(*sample));
    if (!sample) continue;
    store->record(*sample);
    // Must follow the recording, because the move takes the sample's contents.
    entry.snapshot = std::move(sample);
  }
  if (entry.snapshot) entry.status = MachineStatus::live;
}

MockHistory MockHistory::forTiles() { return MockHistory(standardSeed, tileAdjustment); }

WallTime MockHistory::referenceDate() { return WallTime(std::chrono::seconds(referenceSeconds)); }

const std::string& MockHistory::timeZone() {
  static const std::string zone = [] {
    const std::string wanted = "America/New_York";
    std::unique_ptr<icu::TimeZone> found(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(wanted)));
    // ICU answers an unknown id with its "Etc/Unknown" zone.
    if (!found || *found == icu::TimeZone::getUnknown()) return std::string("GMT");
    return wanted;
  }();
  return zone;
}

HistoryStore::DayBefore MockHistory::calendar() { return HistoryStore::dayBeforeIn(timeZone()); }

bool MockHistory::isWithin(std::int64_t seconds, WallTime date) {
  // The bound is strict: with 300 seconds, an instant 299 s back is within and one exactly 300 s
  // back is not.
  return referenceDate() - date < std::chrono::seconds(seconds);
}

std::vector<WallTime> MockHistory::timeline() {
  const WallTime liveStart = referenceDate() - std::chrono::seconds(liveSpanSeconds - 1);
  // Counts back from the reference minute, not from the live start, so the live minutes come out
  // of the 2880 and 2876 minute samples remain.
  const std::int64_t firstMinute = floorDiv(referenceSeconds, 60) - minuteSpan;
  const std::int64_t endMinute = floorDiv(
      std::chrono::duration_cast<std::chrono::seconds>(liveStart.time_since_epoch()).count(), 60);
  std::vector<WallTime> instants;
  for (std::int64_t minute = firstMinute; minute < endMinute; ++minute) {
    instants.push_back(WallTime(std::chrono::seconds(minute * 60 + 30)));
  }
  for (int i = 0; i < liveSpanSeconds; ++i) instants.push_back(liveStart + std::chrono::seconds(i));
  return instants;
}

std::optional<MetricsSnapshot> MockHistory::tileAdjustment(MetricsSnapshot s) {
  const double age = std::chrono::duration<double>(referenceDate() - s.timestamp).count();
  if (!(age < liveSpanSeconds)) return s;
  // Whole seconds are needed for the exact matches on single ages, such as 39 and 40.
  const auto a = static_cast<std::int64_t>(std::round(age));
  const auto b = static_cast<double>(a);
  const ChipProfile& chip = ChipProfile::m5Pro();
  const double cpuHot = chip.cpuTempF.hotAt;
  const CPUShape cpu = shapeCPU(s, a, b, cpuHot);
  const GPUShape gpu = shapeGPU(s, a, b, chip.gpuTempF.hotAt);

  if (s.temperatures) {
    s.temperatures->cpuDieF = cpu.dieF;
    s.temperatures->gpuDieF = gpu.dieF;
  }
  if (s.gpu) {
    s.gpu->load = gpu.load;
    s.gpu->clockMHz = gpu.clockMHz;
  }
  if (s.cpu) applySuperCores(*s.cpu, cpu.load, cpu.clockMHz);
  // The hotter die decides for the whole machine, measured against the CPU's hot mark. That test
  // runs first, so heavy wins over moderate.
  const double m = std::max(cpu.dieF, gpu.dieF);
  s.thermalPressure = cpuHot <= m   ? ThermalPressure::heavy
                      : m >= 205    ? ThermalPressure::moderate
                                    : ThermalPressure::nominal;
  s.thermalState = m >= 205 ? ThermalState::fair : ThermalState::nominal;
  return s;
}

}  // namespace vorbel
