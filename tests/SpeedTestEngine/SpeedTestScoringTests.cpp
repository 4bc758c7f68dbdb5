/*
 * Builds finished runs by hand and passes them through the scoring chain: scoring turns raw counts
 * and times into rates and a validity mark, the headline takes medians over the valid runs, and
 * the checks turn a whole result into flags and a verdict. The machine and sustained summaries are
 * tested on hand-written traces, with times in milliseconds on the test's own clock. The order
 * matters: headline and flags read the rates and validity stored on a run, so a run must be scored
 * before it goes in. Fields changed after scoring are not scored again, and several tests use this
 * to shape one property alone.
 */
#include "SpeedTestEngine/SpeedTestScoring.h"

#include <gtest/gtest.h>

#include "SpeedTestEngine/SpeedTestChecks.h"
#include "SpeedTestFakes.h"

namespace vorbel {
namespace {

using Role = SpeedTestRun::Role;
// Shared by every test that scores a run here, so the expected texts and limits, such as the
// minimum of 128 output tokens, hold for this spec only.
const SpeedTestSpec& spec = SpeedTestSpec::v1();

// Sets doneMs so that the check for a missing end passes, and leaves the run unscored. Passing
// nullopt stands for a counter that never arrived, which differs from 0.
SpeedTestRun finished(std::optional<std::int64_t> output, std::optional<double> decodeMs, Role role = Role::measured) {
  SpeedTestRun run;
  run.role = role;
  run.doneMs = 10'000;
  run.outputTokens = output;
  run.decodeMs = decodeMs;
  return run;
}

// Works back from the wanted speed to a decode time: 40 tokens per second gives 256 / 40 * 1000 =
// 6400 ms. The 256 tokens are well over the minimum of 128, so the run comes out valid.
SpeedTestRun validAt(double tokensPerSecond) {
  SpeedTestRun run = finished(256, 256 / tokensPerSecond * 1000);
  return SpeedTestScoring::scored(run, spec);
}

TEST(SpeedTestScoring, EachRunGetsItsRatesAndTheFirstProblemThatApplies) {
  struct Case {
    const char* name;
    SpeedTestRun run;
    std::optional<std::string> problem;
  };
  SpeedTestRun noDone = finished(256, 4000);
  // The counters stay, so only the missing end can make this run invalid, and the visible text
  // shows that a reply had begun.
  noDone.doneMs.reset();
  noDone.firstVisibleMs = 100;
  SpeedTestRun streamedError = finished(256, 4000);
  // A problem set before scoring has to survive it, even though counts and times are good.
  streamedError.problem = "Ollama reported an error during the run.";
  const std::vector<Case> cases{
      {"full", finished(256, 4000), std::nullopt},
      {"at the minimum", finished(128, 4000), std::nullopt},
      {"one short", finished(127, 4000), "Stopped after 127 output tokens, under 128."},
      {"short warm-up", finished(32, 500, Role::warmUp), std::nullopt},
      {"no decode time", finished(256, 0), "Ollama gave no decode count or time."},
      {"no counters", finished(std::nullopt, std::nullopt), "Ollama gave no decode count or time."},
      {"no done line", noDone, "The reply ended before Ollama finished."},
      {"streamed error", streamedError, "Ollama reported an error during the run."},
  };
  for (const Case& c : cases) {
    const SpeedTestRun scored = SpeedTestScoring::scored(c.run, spec);
    EXPECT_EQ(scored.problem, c.problem) << c.name;
    // Validity is exactly the absence of a problem; the two must never disagree.
    EXPECT_EQ(scored.isValid, !c.problem) << c.name;
  }
  // 256 tokens in 4000 ms are 64 per second.
  EXPECT_EQ(SpeedTestScoring::scored(finished(256, 4000), spec).decodeTokensPerSecond, 64);
  EXPECT_EQ(SpeedTestScoring::scored(noDone, spec).decodeTokensPerSecond, 64) << "rates stand on invalid runs";
}

TEST(SpeedTestScoring, PromptSpeedNeedsEnoughUncachedTokensAndEnergyNeedsPower) {
  SpeedTestRun run = finished(256, 4000);
  run.promptTokens = 300;
  run.promptMs = 500;
  // 300 tokens in 500 ms give 600 per second. The cached count is still unset here, and that does
  // not hold the rate back.
  EXPECT_EQ(SpeedTestScoring::scored(run, spec).promptTokensPerSecond, 600);
  // Leaves 200 uncached tokens of 300, too few for a prompt speed, although the total alone was
  // enough a moment ago.
  run.cachedPromptTokens = 100;
  EXPECT_FALSE(SpeedTestScoring::scored(run, spec).promptTokensPerSecond);
  run.cachedPromptTokens = 0;
  // With nothing cached, 255 tokens are still too few, so the limit applies to the uncached count
  // and not just to the presence of a cache.
  run.promptTokens = 255;
  EXPECT_FALSE(SpeedTestScoring::scored(run, spec).promptTokensPerSecond);

  EXPECT_FALSE(SpeedTestScoring::scored(run, spec).tokensPerJoule);
  // 64 tokens per second at a mean of 16 watts, which is 16 joules per second, give 4 tokens per
  // joule.
  run.machine = RunMachineSummary{1, std::nullopt, 16.0};
  EXPECT_EQ(SpeedTestScoring::scored(run, spec).tokensPerJoule, 4);
  // Zero watts would mean a division by zero, so it counts as no power reading.
  run.machine->meanGPUWatts = 0;
  EXPECT_FALSE(SpeedTestScoring::scored(run, spec).tokensPerJoule);
  EXPECT_FALSE(SpeedTestScoring::tokensPerJoule(1, 1e-300, 1e-300)) << "beyond 10^12 the figure is dropped";
}

TEST(SpeedTestScoring, TheHeadlineIsTheMedianOfValidRuns) {
  SpeedTestRun warmUp = finished(32, 100, Role::warmUp);
  warmUp.loadMs = 1500;
  // One valid run is not enough for a headline; the spec asks for two.
  EXPECT_FALSE(SpeedTestScoring::headline(warmUp, {validAt(40)}, spec));
  const auto two = SpeedTestScoring::headline(warmUp, {validAt(40), validAt(50)}, spec);
  ASSERT_TRUE(two);
  // With an even count the median is the mean of the middle two: (40 + 50) / 2 = 45.
  EXPECT_DOUBLE_EQ(two->decodeTokensPerSecond, 45);
  EXPECT_EQ(two->validRuns, 2);
  // The load time comes from the warm-up, since that run loads the model: 1500 ms become 1.5 s.
  EXPECT_EQ(two->loadSeconds, 1.5);
  // The speeds are deliberately out of order: sorted they are 10, 40, 50. Taking the middle
  // element unsorted would give 10, and a mean would give 33.3.
  const auto three = SpeedTestScoring::headline(warmUp, {validAt(40), validAt(10), validAt(50)}, spec);
  EXPECT_DOUBLE_EQ(three->decodeTokensPerSecond, 40);

  // A spare counts like a measured run; a run with mostly cached prompt gives no first token time.
  SpeedTestRun spare = validAt(30);
  // The role changes after scoring, so the run keeps the validity it earned as a measured run.
  spare.role = Role::spare;
  SpeedTestRun cached = validAt(60);
  // 200 uncached tokens, the same split that costs a run its prompt speed above. Its 9000 ms must
  // stay out: a median with the 400 ms below would be 4700.
  cached.promptTokens = 300;
  cached.cachedPromptTokens = 100;
  cached.timeToFirstTokenMs = 9000;
  SpeedTestRun quickToStart = validAt(20);
  quickToStart.timeToFirstTokenMs = 400;
  // 20 tokens are under 128, so this run adds neither to the count nor to the median.
  SpeedTestRun invalid = SpeedTestScoring::scored(finished(20, 100), spec);
  const auto mixed = SpeedTestScoring::headline(finished(32, 100, Role::warmUp), {invalid, spare, cached, quickToStart}, spec);
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->validRuns, 3);
  // The valid speeds are 20, 30 and 60, so the median is the spare's 30. Without the spare it
  // would be 40.
  EXPECT_DOUBLE_EQ(mixed->decodeTokensPerSecond, 30);
  EXPECT_EQ(mixed->timeToFirstTokenMs, 400);
  // This warm-up has no loadMs, and a missing load time stays missing instead of turning into 0.
  EXPECT_FALSE(mixed->loadSeconds);
  EXPECT_FALSE(mixed->promptTokensPerSecond);
}

TEST(SpeedTestSummaries, MediansAndTheMachineDuringARun) {
  // The input need not be sorted, and an empty list gives no value instead of 0.
  EXPECT_EQ(median({10, 30, 20}), 20);
  EXPECT_EQ(median({10, 20, 30, 40}), 25);
  EXPECT_EQ(median({}), std::nullopt);

  const auto at = [](std::uint64_t ms, MachineReadings readings = {}) { return TraceSample{ms, readings}; };
  const std::vector<TraceSample> trace{at(1000), at(2000), at(3000)};
  // A sample stands for the second leading up to it. The window from 1500 to 2500 overlaps
  // 1000-2000 and 2000-3000, so the samples at 2000 and 3000 count although the later one lies
  // outside the window.
  EXPECT_EQ(RunMachineSummary::of(trace, 1500, 2500)->sampleCount, 2);
  // Touching at an edge is no overlap: the sample at 1000 covers the time before the window, and
  // the one at 3000 begins where it ends.
  EXPECT_EQ(RunMachineSummary::of(trace, 1000, 2000)->sampleCount, 1);
  EXPECT_FALSE(RunMachineSummary::of(trace, 3000, 4000));
  EXPECT_FALSE(RunMachineSummary::of({at(5000)}, 0, 4000)) << "the window ends before the first interval";

  MachineReadings swapping;
  swapping.swapWriteBytesPerSecond = 1'000'000;
  // The window is only 400 ms long, but the rate is not scaled down to 400,000 bytes.
  EXPECT_EQ(RunMachineSummary::of({at(400, swapping)}, 0, 400)->swapWriteBytes, 1'000'000)
      << "the first sample counts a whole second of swap";

  // Each argument may be missing, as readings can fail one by one within a sample.
  const auto reading = [](std::optional<double> load, std::optional<ThermalPressure> pressure,
                          std::optional<bool> lowPower) {
    MachineReadings r;
    r.gpuLoad = load;
    r.thermalPressure = pressure;
    r.lowPowerMode = lowPower;
    return r;
  };
  const std::vector<TraceSample> mixed{at(1000, reading(0.5, ThermalPressure::nominal, false)),
                                       at(2000, reading(std::nullopt, ThermalPressure::heavy, std::nullopt)),
                                       at(3000, reading(1.0, ThermalPressure::moderate, std::nullopt))};
  const auto summary = RunMachineSummary::of(mixed, 0, 3000);
  EXPECT_EQ(summary->sampleCount, 3);
  // Only samples with a reading enter the mean: (0.5 + 1.0) / 2 = 0.75. Counting the gap as 0
  // would give 0.5.
  EXPECT_EQ(summary->meanGPULoad, 0.75);
  EXPECT_EQ(summary->maxThermalPressure, ThermalPressure::heavy);
  // One sample reported false and the others nothing, so false is known. In the last check no
  // sample reports it, and the answer stays empty.
  EXPECT_EQ(summary->lowPowerMode, false);
  EXPECT_FALSE(summary->maxMemoryPressureLevel);
  EXPECT_FALSE(RunMachineSummary::of(trace, 0, 3000)->lowPowerMode);
}

TEST(SpeedTestSummaries, TheSustainedSummaryFollowsDecodeSpeedAndHeat) {
  const auto run = [](auto... fields) { return testing::timedRun(fields...); };
  EXPECT_FALSE(SustainedSummary::of({}, {}, 60));
  const auto single = SustainedSummary::of({run(1000, 11000, 50)}, {}, 60);
  EXPECT_EQ(single->startMs, 1000u);
  // A point sits at the middle of its run, in seconds after the first start: the middle is 6000
  // ms, less 1000 ms makes 5.0.
  EXPECT_EQ(single->points, (std::vector<SustainedSummary::Point>{{5.0, 50}}));
  // With a single run the first and last minute are the same figure, so the change is 0 and not
  // missing.
  EXPECT_EQ(single->changePercent, 0);

  // Invalid, but with a speed of 99 inside the last minute: if it counted there, the median with
  // 40 would be 69.5.
  SpeedTestRun hot = run(150'000, 170'000, 99, false);
  hot.machine = RunMachineSummary{1, std::nullopt, std::nullopt, 200.0, 180.0};
  MachineReadings heavy;
  heavy.thermalPressure = ThermalPressure::heavy;
  const std::vector<TraceSample> trace{{0, heavy}, {30'000, {}}, {170'000, heavy}};
  const auto summary = SustainedSummary::of({run(0, 20'000, 50), run(20'000, 40'000, 50), hot,
                                             run(170'000, 180'000, 40)},
                                            trace, 60);
  EXPECT_EQ(summary->points.size(), 3u) << "invalid runs add no point";
  EXPECT_EQ(summary->firstMinuteDecodeTokensPerSecond, 50);
  EXPECT_EQ(summary->lastMinuteDecodeTokensPerSecond, 40);
  // (40 - 50) / 50 is -20 percent.
  EXPECT_EQ(summary->changePercent, -20);
  EXPECT_EQ(summary->peakCPUDieF, 200) << "invalid runs still count for the peaks";
  EXPECT_EQ(summary->thermalRiseSeconds, 170) << "pressure at the start does not count, at the end it does";

  const auto flat = SustainedSummary::of({run(0, 10'000, 0), run(170'000, 180'000, 40)}, {}, 60);
  EXPECT_FALSE(flat->changePercent) << "a first minute of 0 gives no change";
}

// The bandwidth check is worked out from the chip and the weight size, so both must be set before
// it. These values give a limit of 75 tokens per second, which the flag tests rely on.
SpeedTestResult resultWith(std::vector<SpeedTestRun> runs) {
  SpeedTestResult result;
  result.identity.chip = "M4 Pro";
  result.identity.weightBytes = 4'550'000'000u;
  result.runs = std::move(runs);
  result.bandwidth = SpeedTestChecks::bandwidth(result.identity);
  return result;
}

TEST(SpeedTestChecksTests, BandwidthFromTheTable) {
  struct Case {
    std::string chip;
    std::optional<std::int64_t> cores;
    std::optional<double> gigabytes;
  };
  // Chip names match exactly, including case and spacing. Where a chip has several variants, an
  // unknown or unlisted core count gets the higher bandwidth, so the limit derived from it is not
  // set too low.
  const std::vector<Case> cases{{"M3 Max", 30, 300}, {"M3 Max", 40, 400}, {"M3 Max", 36, 400},
                                {"M3 Max", std::nullopt, 400}, {"M2", 10, 100}, {"M2", std::nullopt, 100},
                                {"M1", std::nullopt, std::nullopt}, {"m2", std::nullopt, std::nullopt},
                                {"M2  Pro", std::nullopt, std::nullopt}, {"AMD Ryzen 7 7840U", std::nullopt, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(MemoryBandwidth::gigabytesPerSecond(c.chip, c.cores), c.gigabytes) << c.chip;

  SpeedTestIdentity identity;
  identity.chip = "M4 Pro";
  identity.weightBytes = 4'550'000'000u;
  const BandwidthCheck check = SpeedTestChecks::bandwidth(identity);
  EXPECT_EQ(check.gigabytesPerSecond, 273);
  // 273 GB/s over 4.55 GB of weights is 60 full reads per second, and the limit lies a quarter
  // above that. A missing limit becomes 0 here and fails the comparison instead of throwing.
  EXPECT_DOUBLE_EQ(check.limitTokensPerSecond.value_or(0), 75.0);
  EXPECT_FALSE(check.skipped);
  identity.mixtureOfExperts = true;
  EXPECT_EQ(SpeedTestChecks::bandwidth(identity),
            (BandwidthCheck{273, std::nullopt, "A mixture of experts model reads only part of its weights per token."}));
  // An unknown model kind is treated like an ordinary one, so the check goes on to the size.
  identity.mixtureOfExperts.reset();
  identity.weightBytes = 0;
  EXPECT_EQ(SpeedTestChecks::bandwidth(identity).skipped, "The model's size is not known.");
  // The size is still 0, yet the reason names the processor: the bandwidth lookup comes before the
  // size check.
  identity.chip = "Intel(R) Core(TM) i7";
  EXPECT_EQ(SpeedTestChecks::bandwidth(identity),
            (BandwidthCheck{std::nullopt, std::nullopt, "The memory bandwidth of this processor is not known."}));
}

TEST(SpeedTestChecksTests, FlagsAreRaisedAndReportedInTheirOrder) {
  EXPECT_EQ(SpeedTestChecks::verdict(resultWith({validAt(50), validAt(50)})), SpeedTestVerdict{});

  RunMachineSummary troubled{3};
  troubled.maxThermalPressure = ThermalPressure::moderate;
  troubled.maxMemoryPressureLevel = MemoryPressureLevel::warn;
  troubled.swapWriteBytes = 10;
  SpeedTestRun hot = validAt(50);
  hot.machine = troubled;
  // Two valid runs around an invalid one keep the verdict at flagged instead of failed. The
  // median, 65, is below the limit of 75, so the bandwidth flag must come from the single run at
  // 80.
  SpeedTestResult result = resultWith({hot, SpeedTestScoring::scored(finished(10, 100), spec), validAt(80)});
  result.identity.contextTokens = 8192;
  // A single byte outside GPU memory in ten is enough for the flag.
  result.identity.loadedBytes = 10;
  result.identity.gpuBytes = 9;
  result.identity.otherModelsLoaded = 1;
  result.identity.lowPowerMode = true;
  using F = SpeedTestFlag;
  EXPECT_EQ(SpeedTestChecks::flags(result), (std::vector{F::modelOffGPU, F::swapWritten, F::memoryPressure,
                                                         F::otherModelLoaded, F::contextMismatch, F::lowPowerMode,
                                                         F::thermalPressure, F::fasterThanBandwidth}));
  const SpeedTestVerdict flagged = SpeedTestChecks::verdict(result);
  EXPECT_EQ(flagged.status, SpeedTestVerdict::Status::flagged);
  EXPECT_EQ(flagged.reasons.front().words, "Part of the model ran off the GPU.");

  result.mode = SpeedTestMode::sustained;
  EXPECT_FALSE(SpeedTestChecks::isRaised(F::thermalPressure, result)) << "never in sustained mode";
  // Takes away the valid run at 50, leaving one invalid and one valid run. The flags from the
  // identity still hold, but the reason for the failure has to come first.
  result.runs.erase(result.runs.begin());
  const SpeedTestVerdict failed = SpeedTestChecks::verdict(result);
  EXPECT_EQ(failed.status, SpeedTestVerdict::Status::failed);
  EXPECT_EQ(failed.reasons.front(),
            (SpeedTestVerdict::Reason{F::tooFewValidRuns, "Fewer than 2 runs reached 128 output tokens, so there is no result."}));

  // Exactly at the limit is not faster; an invalid run above it does not count.
  SpeedTestRun atLimit = validAt(50);
  atLimit.decodeTokensPerSecond = result.bandwidth.limitTokensPerSecond;
  // 10 tokens in 1 ms score as 10,000 per second, far above the limit, but too few tokens make the
  // run invalid.
  SpeedTestRun invalidFast = SpeedTestScoring::scored(finished(10, 1), spec);
  EXPECT_FALSE(SpeedTestChecks::isRaised(F::fasterThanBandwidth, resultWith({atLimit, invalidFast, validAt(50)})));
  RunMachineSummary normal{1};
  // A level that was read and is normal must not be confused with a warning just because it is
  // present.
  normal.maxMemoryPressureLevel = MemoryPressureLevel::normal;
  SpeedTestRun calm = validAt(50);
  calm.machine = normal;
  EXPECT_FALSE(SpeedTestChecks::isRaised(F::memoryPressure, resultWith({calm})));
}

}  // namespace
}  // namespace vorbel
