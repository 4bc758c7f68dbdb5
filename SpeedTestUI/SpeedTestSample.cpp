/*
 * Builds fixed, made-up speed test results with no measuring: clean, flagged, failed and sustained
 * ones, and a history list made from them. Quick samples are described by a QuickRow that quick()
 * expands into runs, verdict and trace; the sustained one has its own builder. Both share the
 * identity, warm-up and base readings. The public functions build their result on first use and
 * then hand out the same object.
 */
#include "SpeedTestUI/SpeedTestSample.h"

#include <algorithm>
#include <cmath>

#include "SpeedTestEngine/SpeedTestPrompts.h"

namespace vorbel::SpeedTestSample {
namespace {

using Flag = SpeedTestFlag;
using Status = SpeedTestVerdict::Status;

// What differs between the quick samples; quick() fills in the rest with shared values.
struct QuickRow {
  Status status;
  std::vector<Flag> flags;
  // The peak given to each run and the level the trace climbs to. It is not read when temperatures
  // is false, which is why kFailed can hold 0.
  double peakGPU;  // a
  bool temperatures;
  bool runsCount;
  std::chrono::seconds before;
  std::string_view model;
  double decode;  // x
};

// All samples share this machine and setup; the model name is the one thing that varies. The GPU
// bytes equal the loaded bytes, so the model sits wholly on the GPU.
SpeedTestIdentity identity(std::string_view model) {
  SpeedTestIdentity i;
  i.chip = "M5 Pro";
  i.ramGiB = 48;
  i.gpuCores = 20;
  i.osVersion = "Version 26.2";
  i.lowPowerMode = false;
  i.appVersion = "demo";
  i.ollamaVersion = "0.40.17";
  i.model = std::string(model);
  i.modelDigest = "000000000000";
  i.quantization = "Q4_K_M";
  i.parameterSize = "8.8B";
  i.runner = "llamacpp";
  i.mixtureOfExperts = false;
  i.weightBytes = 5'347'917'823u;
  i.loadedBytes = 6'100'000'000u;
  i.gpuBytes = 6'100'000'000u;
  i.contextTokens = 4096;
  i.otherModelsLoaded = 0;
  i.thinking = ThinkingSetting::off;
  i.promptSetID = std::string(SpeedTestPrompts::setID);
  return i;
}

// The headlines repeat this load in seconds, 2140 ms as 2.14 and 1510 ms as 1.51, so change both
// together.
SpeedTestRun warmUp(double loadMs) {
  SpeedTestRun run;
  run.role = SpeedTestRun::Role::warmUp;
  run.promptID = std::string(SpeedTestPrompts::warmUp().id);
  run.requestMs = 0;
  run.doneMs = 3200;
  run.loadMs = loadMs;
  run.outputTokens = 32;
  run.isValid = true;
  return run;
}

double wobble(double k) { return 0.6 * std::sin(1.7 * k) + 0.4 * std::sin(0.37 * k); }

// The readings every sample shares, and those of the idle first seconds.
MachineReadings baseReadings(int k) {
  MachineReadings r;
  const double w = wobble(k);
  // The warm-up ends at 3200 ms, so the first three one-second samples are idle. makeSustained
  // starts its own changes at second 4 and relies on this limit.
  const bool idle = k <= 3;
  r.cpuLoad = idle ? 0.30 : 0.18;
  r.gpuLoad = idle ? 0.35 : 0.96;
  r.gpuClockMHz = idle ? 740 : 1578 + 12 * w;
  r.cpuWatts = idle ? 5.2 : 3.1;
  r.gpuWatts = idle ? 6.4 : 24.1 + 0.8 * w;
  r.packageWatts = idle ? 13 : 29 + w;
  r.thermalPressure = ThermalPressure::nominal;
  r.lowPowerMode = false;
  r.memoryPressure = 0.22;
  r.memoryPressureLevel = MemoryPressureLevel::normal;
  r.swapUsedGiB = 0.4;
  r.swapWriteBytesPerSecond = 0;
  return r;
}

bool has(const std::vector<Flag>& flags, Flag flag) { return std::find(flags.begin(), flags.end(), flag) != flags.end(); }

SpeedTestResult quick(const QuickRow& row) {
  SpeedTestResult result;
  result.mode = SpeedTestMode::quick;
  result.startTime = startTime - row.before;
  result.spec = SpeedTestSpec::v1();
  result.identity = identity(row.model);
  result.warmUp = warmUp(2140);
  for (int i = 1; i <= 3; ++i) {
    SpeedTestRun run;
    run.promptID = std::string(SpeedTestPrompts::measured()[static_cast<std::size_t>(i - 1)].id);
    // Runs start at 7, 14 and 21 seconds and last 6.1, so the last ends at 27.1, inside the
    // 28-second trace.
    run.requestMs = 7000u * static_cast<std::uint64_t>(i);
    run.doneMs = run.requestMs + 6100;
    run.stopReason = "length";
    run.promptTokens = 480;
    run.promptMs = 448;
    // 90 tokens fall short of the 128 named in the problem text below.
    run.outputTokens = row.runsCount ? 256 : 90;
    run.decodeMs = 256'000 / row.decode;
    // Spreads the three runs evenly around the row's speed: 49.4 gives 49.2, 49.4 and 49.6, so the
    // middle one matches the headline.
    run.decodeTokensPerSecond = row.decode + 0.2 * (i - 2);
    run.promptTokensPerSecond = 1071;
    run.timeToFirstTokenMs = 462;
    run.isValid = row.runsCount;
    if (!row.runsCount) run.problem = "The run stopped before 128 output tokens.";
    run.tokensPerJoule = 2.05;
    RunMachineSummary machine{6, 0.96, 24.1};
    if (row.temperatures) {
      machine.peakCPUDieF = row.peakGPU - 6;
      machine.peakGPUDieF = row.peakGPU;
    }
    run.machine = machine;
    result.runs.push_back(run);
  }
  // Without counted runs the headline stays unset.
  if (row.runsCount) result.headline = SpeedTestHeadline{3, row.decode, 1071.0, 462.0, 2.14, 2.05};
  result.bandwidth = {307, 71.8, std::nullopt};
  result.verdict.status = row.status;
  for (const Flag flag : row.flags) result.verdict.reasons.push_back({flag, std::string(sentence(flag))});
  result.trace = {0, 28'000, {}};
  for (int k = 1; k <= 28; ++k) {
    MachineReadings r = baseReadings(k);
    const double w = wobble(k);
    // Heat climbs for 20 seconds and then holds. With a peak of 176 the GPU is near 147 at second
    // 10, and the CPU levels off 6 lower, like the run summaries.
    const double ramp = std::min(k / 20.0, 1.0);
    if (row.temperatures) {
      r.cpuDieF = 118 + (row.peakGPU - 124) * ramp + w;
      r.gpuDieF = 118 + (row.peakGPU - 118) * ramp + 1.4 * w;
    }
    // The trace has to show what the verdict's reasons claim, so these readings follow the same
    // flags.
    if (has(row.flags, Flag::thermalPressure) && k >= 17) r.thermalPressure = ThermalPressure::moderate;
    if (has(row.flags, Flag::swapWritten) && (k == 12 || k == 13)) r.swapWriteBytesPerSecond = 8'000'000;
    result.trace.samples.push_back({1000u * static_cast<std::uint64_t>(k), r});
  }
  return result;
}

using std::chrono::seconds;
// Rows with flags allocate memory and are built at program start, so static initializers in other
// files must not call the functions that use them.
const QuickRow kClean{Status::clean, {}, 176, true, true, seconds(0), model, 49.4};
const QuickRow kFlagged{Status::flagged, {Flag::swapWritten, Flag::thermalPressure}, 207, true, true, seconds(0), model, 38.6};
const QuickRow kFailed{Status::failed, {Flag::tooFewValidRuns}, 0, false, false, seconds(0), model, 49.4};
// The offsets are whole days of 86,400 seconds, putting these entries one, two and three days
// before startTime.
const QuickRow kEntry2{Status::clean, {}, 181, true, true, seconds(86'400), "model-2", 21.7};
const QuickRow kEntry3{Status::flagged, {Flag::swapWritten, Flag::thermalPressure}, 207, true, true, seconds(172'800), model, 38.6};
const QuickRow kEntry4{Status::clean, {}, 168, true, true, seconds(259'200), "model-3", 92.3};

SpeedTestResult makeSustained() {
  SpeedTestResult result;
  result.mode = SpeedTestMode::sustained;
  result.startTime = startTime + seconds(3600);
  result.spec = SpeedTestSpec::v1();
  result.identity = identity(model);
  result.warmUp = warmUp(1510);
  for (int i = 0; i < 32; ++i) {
    // Runs from 0 at the first run to exactly 1 at the 32nd. Squaring it makes the slowdown gentle
    // at first: 46.6 falls to 43.4.
    const double share = i / 31.0;
    const double decode = 46.6 - 3.2 * share * share;
    SpeedTestRun run;
    run.promptID = std::string(SpeedTestPrompts::measured()[static_cast<std::size_t>(i % 3)].id);
    run.requestMs = 3600u + 5800u * static_cast<std::uint64_t>(i);
    run.firstVisibleMs = run.requestMs + 440;
    run.doneMs = run.requestMs + 5650;
    run.stopReason = "length";
    run.promptTokens = 480;
    // The three prompts take turns, so from the fourth run on each one repeats: 475 of its 480
    // tokens are cached and prompt time drops from 428 ms to 4. Prompt speed is set just for the
    // uncached runs, 480 / 0.428 being about 1122.
    run.cachedPromptTokens = i < 3 ? 3 : 475;
    run.promptMs = i < 3 ? 428 : 4;
    run.outputTokens = 256;
    run.decodeTokensPerSecond = decode;
    run.decodeMs = 256'000 / decode;
    if (i < 3) run.promptTokensPerSecond = 1122;
    run.timeToFirstTokenMs = i < 3 ? 440 : 40;
    run.isValid = true;
    run.tokensPerJoule = 2.05;
    // Rises from 160 to 209 and holds there from i = 20, the same top that the trace below
    // reaches.
    const double peakGPU = 160 + 49 * std::min(1.6 * share, 1.0);
    RunMachineSummary machine{6, 0.97, 23.5 - 1.5 * share, peakGPU - 2, peakGPU};
    // The run at i = 15, starting at 90.6 seconds, is the first marked moderate, in step with the
    // trace's change at second 90.
    machine.maxThermalPressure = run.requestMs / 1000.0 > 90 ? ThermalPressure::moderate : ThermalPressure::nominal;
    machine.swapWriteBytes = 0;
    machine.maxMemoryPressureLevel = MemoryPressureLevel::normal;
    machine.lowPowerMode = false;
    run.machine = machine;
    result.runs.push_back(run);
  }
  // Written by hand, not computed from the runs, so a change to their formulas needs a change
  // here.
  result.headline = SpeedTestHeadline{32, 45.9, 1122.0, 440.0, 1.51, 2.05};
  result.bandwidth = {307, 71.8, std::nullopt};
  const std::uint64_t endMs = *result.runs.back().doneMs + 100;
  result.trace = {0, endMs, {}};
  // The last run ends at 189,050 ms, so endMs is 189,150 and there are 189 samples, the last
  // before the trace ends.
  const int count = std::max<int>(1, static_cast<int>(endMs / 1000));
  for (int j = 1; j <= count; ++j) {
    MachineReadings r = baseReadings(j);
    const double w = wobble(j);
    if (j >= 4) {
      // Falls from 1 to 0.94 over 120 seconds, taking the clock from about 1578 to 1483 MHz and
      // the power down by 1.44 watts.
      const double slowing = 1 - 0.06 * std::min(j / 120.0, 1.0);
      r.gpuClockMHz = slowing * (1578 + 12 * w);
      r.gpuWatts = 24.1 + 0.8 * w - 24 * (1 - slowing);
    }
    const double ramp = std::min(j / 110.0, 1.0);
    r.cpuDieF = 118 + 85 * ramp + w;
    r.gpuDieF = 118 + 91 * ramp + 1.4 * w;
    r.thermalPressure = j >= 90 ? ThermalPressure::moderate : ThermalPressure::nominal;
    result.trace.samples.push_back({1000u * static_cast<std::uint64_t>(j), r});
  }
  // Computed from the runs and samples, so both must be filled in first.
  result.sustained = SustainedSummary::of(result.runs, result.trace.samples, SpeedTestSpec::sustainedBucketSeconds);
  return result;
}

}  // namespace

const SpeedTestResult& clean() {
  static const SpeedTestResult result = quick(kClean);
  return result;
}
const SpeedTestResult& flagged() {
  static const SpeedTestResult result = quick(kFlagged);
  return result;
}
const SpeedTestResult& failed() {
  static const SpeedTestResult result = quick(kFailed);
  return result;
}
const SpeedTestResult& sustained() {
  static const SpeedTestResult result = makeSustained();
  return result;
}

const std::vector<SpeedTestHistoryEntry>& history() {
  static const std::vector<SpeedTestHistoryEntry> entries = [] {
    // Ordered from newest to oldest: an hour after startTime, startTime itself, then one to three
    // days earlier. The position goes into the file name, which keeps the names distinct.
    const std::vector<SpeedTestResult> results{sustained(), clean(), quick(kEntry2), quick(kEntry3), quick(kEntry4)};
    std::vector<SpeedTestHistoryEntry> list;
    for (std::size_t i = 0; i < results.size(); ++i) {
      list.push_back({"speed-test-sample-" + std::to_string(i) + ".json", results[i]});
    }
    return list;
  }();
  return entries;
}

}  // namespace vorbel::SpeedTestSample
