// The machine summary of one run's window, the sustained summary of a whole test, and the
// median both use.
#include <algorithm>
#include <cmath>

#include "SpeedTestEngine/RunMachineSummary.h"
#include "SpeedTestEngine/SustainedSummary.h"

namespace vorbel {
namespace {

// A derived number stands only when finite and at most 10^12 in magnitude.
std::optional<double> usable(double value) {
  if (!std::isfinite(value) || std::abs(value) > 1e12) return std::nullopt;
  return value;
}

std::optional<double> mean(const std::vector<double>& values) {
  if (values.empty()) return std::nullopt;
  double sum = 0;
  for (const double value : values) sum += value;
  return sum / static_cast<double>(values.size());
}

// An empty value changes nothing, so the result stays empty until a first reading arrives.
template <class T>
void keepLargest(std::optional<T>& largest, const std::optional<T>& value) {
  if (value && (!largest || *value > *largest)) largest = value;
}

// The operands are unsigned, so a plain subtraction would wrap to a huge number when earlier
// exceeds later.
std::uint64_t differenceOrZero(std::uint64_t later, std::uint64_t earlier) {
  return later > earlier ? later - earlier : 0;
}

}  // namespace

// Takes a copy because sorting reorders it. An even count averages the two middle values: 10, 20,
// 40, 90 gives 30.
std::optional<double> median(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  return (values[middle - 1] + values[middle]) * 0.5;
}

// Treats each sample as covering the time since the sample before it, and counts it when that
// interval overlaps the window. The trace must ascend by elapsedMs, or the interval length below
// would wrap.
std::optional<RunMachineSummary> RunMachineSummary::of(const std::vector<TraceSample>& trace, std::uint64_t fromMs,
                                                       std::uint64_t toMs) {
  RunMachineSummary summary;
  std::vector<double> gpuLoads;
  std::vector<double> gpuWatts;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const TraceSample& sample = trace[i];
    // The first sample has no predecessor, so it is taken to cover the 1000 ms before it, cut off
    // at 0.
    const std::uint64_t intervalStart = i == 0 ? differenceOrZero(sample.elapsedMs, 1000) : trace[i - 1].elapsedMs;
    // With samples at 1000, 2000, 3000 and 4000 and a window from 1500 to 3000, those at 2000 and
    // 3000 count: the first ends before the window and the last begins just as it closes.
    if (sample.elapsedMs <= fromMs || intervalStart >= toMs) continue;
    const MachineReadings& r = sample.readings;
    ++summary.sampleCount;
    if (r.gpuLoad) gpuLoads.push_back(*r.gpuLoad);
    if (r.gpuWatts) gpuWatts.push_back(*r.gpuWatts);
    keepLargest(summary.peakCPUDieF, r.cpuDieF);
    keepLargest(summary.peakGPUDieF, r.gpuDieF);
    keepLargest(summary.maxThermalPressure, r.thermalPressure);
    keepLargest(summary.maxMemoryPressureLevel, r.memoryPressureLevel);
    if (r.swapWriteBytesPerSecond) {
      const double lengthMs = i == 0 ? 1000.0 : static_cast<double>(sample.elapsedMs - trace[i - 1].elapsedMs);
      // Turns a rate into an amount: 2048 bytes per second over 500 ms adds 1024 bytes. The sum
      // stays empty when no counted sample had a rate.
      summary.swapWriteBytes = summary.swapWriteBytes.value_or(0) + *r.swapWriteBytesPerSecond * lengthMs / 1000;
    }
    // One sample in low power mode makes the whole window true; without a reading it stays empty.
    if (r.lowPowerMode) summary.lowPowerMode = summary.lowPowerMode.value_or(false) || *r.lowPowerMode;
  }
  if (summary.sampleCount == 0) return std::nullopt;
  summary.meanGPULoad = mean(gpuLoads);
  summary.meanGPUWatts = mean(gpuWatts);
  return summary;
}

double SustainedSummary::durationSeconds() const {
  return static_cast<double>(differenceOrZero(endMs, startMs)) / 1000;
}

std::optional<SustainedSummary> SustainedSummary::of(const std::vector<SpeedTestRun>& runs,
                                                     const std::vector<TraceSample>& trace,
                                                     std::int64_t windowSeconds) {
  if (runs.empty()) return std::nullopt;
  SustainedSummary summary;
  summary.startMs = runs.front().requestMs;
  // A run that never finished extends the test only to its request time.
  for (const SpeedTestRun& run : runs) summary.endMs = std::max(summary.endMs, run.doneMs.value_or(run.requestMs));
  const auto secondsAfterStart = [&](std::uint64_t ms) {
    return static_cast<double>(differenceOrZero(ms, summary.startMs)) / 1000;
  };
  for (const SpeedTestRun& run : runs) {
    if (!run.isValid || !run.decodeTokensPerSecond || !run.doneMs) continue;
    // Places the run at its middle: requested at 10 s and done at 20 s, it sits at 15 s.
    const double midpoint = (secondsAfterStart(run.requestMs) + secondsAfterStart(*run.doneMs)) * 0.5;
    summary.points.push_back({midpoint, *run.decodeTokensPerSecond});
  }
  const double span = summary.durationSeconds();
  const double window = static_cast<double>(windowSeconds);
  std::vector<double> first;
  std::vector<double> last;
  for (const Point& point : summary.points) {
    // The two windows overlap in a short test. With a span of 90 s and a window of 60 s, a point
    // at 45 s lies before 60 and after 30, so it counts in both medians.
    if (point.elapsedSeconds < window) first.push_back(point.decodeTokensPerSecond);
    if (point.elapsedSeconds >= span - window) last.push_back(point.decodeTokensPerSecond);
  }
  summary.firstMinuteDecodeTokensPerSecond = median(first);
  summary.lastMinuteDecodeTokensPerSecond = median(last);
  const auto& firstMinute = summary.firstMinuteDecodeTokensPerSecond;
  const auto& lastMinute = summary.lastMinuteDecodeTokensPerSecond;
  if (firstMinute && lastMinute && *firstMinute > 0) {
    // Relative to the first window, so 40 falling to 30 gives -25.
    summary.changePercent = usable((*lastMinute - *firstMinute) / *firstMinute * 100);
  }
  // Peaks come from every run with a machine summary, valid or not.
  for (const SpeedTestRun& run : runs) {
    if (!run.machine) continue;
    keepLargest(summary.peakCPUDieF, run.machine->peakCPUDieF);
    keepLargest(summary.peakGPUDieF, run.machine->peakGPUDieF);
  }
  for (const TraceSample& sample : trace) {
    const auto pressure = sample.readings.thermalPressure;
    // The trace ascends, so the first sample to pass these tests marks the earliest rise and the
    // loop can stop.
    if (sample.elapsedMs <= summary.startMs || sample.elapsedMs > summary.endMs) continue;
    if (!pressure || *pressure == ThermalPressure::nominal) continue;
    summary.thermalRiseSeconds = secondsAfterStart(sample.elapsedMs);
    break;
  }
  return summary;
}

}  // namespace vorbel
