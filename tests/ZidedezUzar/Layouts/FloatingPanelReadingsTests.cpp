/*
 * Checks how raw stats are condensed into the few values and words a panel cell shows: one Ollama
 * model, the battery and heat state, and one runner. Each reading is built from its stats in the
 * constructor, and text functions then turn the values into words. An empty optional or
 * StatReading::missing() means there is nothing to show. The time is passed in and not read from a
 * clock, so the results do not depend on when the tests run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "ZidedezUzar/Layouts/FloatingPanelOllamaReading.h"
#include "ZidedezUzar/Layouts/FloatingPanelPowerReading.h"
#include "ZidedezUzar/Layouts/FloatingPanelRunnerReading.h"
#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/Snapshot/StatReading.h"

namespace vorbel {
namespace {

using Ollama = FloatingPanelOllamaReading;
using Power = FloatingPanelPowerReading;
using std::chrono::seconds;

// A fixed moment. Unload times are expiry minus now, so the expected seconds come out exact.
const WallTime now{std::chrono::milliseconds(1'700'000'000'000)};

// Leaving out vram gives 0 bytes on the GPU, which the reading takes as a model running on the
// CPU.
OllamaModel model(std::string name, std::uint64_t size, std::uint64_t vram = 0) {
  OllamaModel m;
  m.name = std::move(name);
  m.sizeBytes = size;
  m.vramBytes = vram;
  return m;
}

TEST(FloatingPanelOllamaReadingTest, OffAndNothingLoaded) {
  // No stats at all means Ollama is off, while stats with an empty model list mean it is running
  // with nothing loaded. The cell has to tell the two apart.
  const Ollama off(std::nullopt, now);
  EXPECT_EQ(off.model, Ollama::Model(Ollama::Off{}));
  EXPECT_EQ(off.gpuPercent, std::nullopt);
  EXPECT_FALSE(off.anyModelPartlyOnCPU);

  const Ollama empty(OllamaStats{}, now);
  EXPECT_EQ(empty.model, Ollama::Model(Ollama::NothingLoaded{}));
  EXPECT_EQ(empty.unload, std::nullopt);
}

TEST(FloatingPanelOllamaReadingTest, ShowsTheLargestModelWithItsGPUShare) {
  OllamaModel big = model("big", 8'000'000'000);
  big.contextLength = 8192;
  const Ollama reading(OllamaStats{{model("small", 4'000'000'000), big, model("same", 8'000'000'000)}}, now);
  // "big" and "same" are equally large, so the first in the list wins. The 2 counts the other
  // loaded models, not all three.
  EXPECT_EQ(reading.model, Ollama::Model(Ollama::Loaded{"big", 2, 8192}));
  EXPECT_EQ(reading.gpuPercent, 0);  // Ollama's 0: the model runs on the CPU
  EXPECT_TRUE(reading.anyModelPartlyOnCPU);
  EXPECT_TRUE(reading.isPartlyOnCPU());

  // The share is cut down and not rounded: 4,999,999,999 of 5,000,000,000 bytes is 99.99 percent
  // and shows as 99, so 100 is kept for a model fully on the GPU. More video memory than the
  // model's size is capped at 100, and a size of 0 has no share, which also avoids dividing by
  // zero.
  const struct {
    std::uint64_t size, vram;
    std::optional<std::int64_t> percent;
    bool partlyOnCPU;
  } cases[] = {
      {5'000'000'000, 4'000'000'000, 80, true},
      {5'000'000'000, 4'999'999'999, 99, true},
      {5'000'000'000, 9'000'000'000, 100, false},
      {5'000'000'000, 5'000'000'000, 100, false},
      {5'000'000'000, 0, 0, true},
      {0, 0, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const Ollama r(OllamaStats{{model("m", c.size, c.vram)}}, now);
    EXPECT_EQ(r.gpuPercent, c.percent) << c.size << " " << c.vram;
    EXPECT_EQ(r.anyModelPartlyOnCPU, c.partlyOnCPU) << c.size << " " << c.vram;
    // A share that is not known does not count as partly on the CPU.
    EXPECT_EQ(r.isPartlyOnCPU(), c.percent && *c.percent < 100);
  }
}

TEST(FloatingPanelOllamaReadingTest, UnloadTimeAndTexts) {
  const auto unloadAt = [](std::optional<WallTime> expiry) {
    OllamaModel m = model("m", 1);
    m.expiresAt = expiry;
    return Ollama(OllamaStats{{m}}, now).unload;
  };
  EXPECT_EQ(unloadAt(std::nullopt), std::nullopt);
  // 31,536,000 seconds are 365 days. Up to and including that span the time is counted down; one
  // second more reads as staying loaded.
  EXPECT_EQ(unloadAt(now + seconds(31'536'000)), Ollama::Unload(Ollama::UnloadsAfter{31'536'000}));
  EXPECT_EQ(unloadAt(now + seconds(31'536'001)), Ollama::Unload(Ollama::StaysLoaded{}));
  // An expiry in the past is held at 0 and so reads as "Unloading", never as a negative time.
  EXPECT_EQ(unloadAt(now - seconds(30)), Ollama::Unload(Ollama::UnloadsAfter{0}));

  EXPECT_EQ(Ollama::unloadText(Ollama::StaysLoaded{}), "Kept loaded");
  EXPECT_EQ(Ollama::unloadText(Ollama::UnloadsAfter{0}), "Unloading");
  // 272 seconds are about 4.5 minutes and show as 5.
  EXPECT_EQ(Ollama::unloadText(Ollama::UnloadsAfter{272}), "Unloads in 5 min");

  // Below 1024 the plain number is shown. From there it is divided by 1024, with one decimal for
  // small values: 10000 gives 9.77 and shows as "9.8K", while 15000 gives 14.65 and shows as
  // "15K". A decimal of zero is left out.
  const std::pair<std::int64_t, const char*> contexts[] = {
      {512, "512"},   {1023, "1023"}, {1024, "1K"},     {1536, "1.5K"}, {2048, "2K"},
      {10000, "9.8K"}, {10240, "10K"}, {15000, "15K"}, {131072, "128K"}, {-5, "-5"},
  };
  for (const auto& [tokens, text] : contexts) EXPECT_EQ(Ollama::contextText(tokens), text) << tokens;
}

TEST(FloatingPanelPowerReadingTest, TimeLeftFollowsTheBattery) {
  const auto timeLeft = [](std::optional<BatteryStats> battery) {
    MetricsSnapshot snapshot;
    snapshot.battery = battery;
    return Power(snapshot).timeLeft;
  };
  EXPECT_EQ(timeLeft(std::nullopt), std::nullopt);
  // The seconds are enough for a time left, even when the last value, whether the machine runs on
  // battery, is not known.
  EXPECT_EQ(timeLeft(BatteryStats{std::nullopt, 600, std::nullopt}), Power::TimeLeft(Power::Left{600}));
  EXPECT_EQ(timeLeft(BatteryStats{}), std::nullopt);
  EXPECT_EQ(timeLeft(BatteryStats{std::nullopt, 600, true}), Power::TimeLeft(Power::Left{600}));
  // On battery but without a time yet, so the cell says it is estimating instead of staying empty.
  EXPECT_EQ(timeLeft(BatteryStats{std::nullopt, std::nullopt, true}), Power::TimeLeft(Power::Estimating{}));
  // Being plugged in outranks a time that is still reported.
  EXPECT_EQ(timeLeft(BatteryStats{std::nullopt, 600, false}), Power::TimeLeft(Power::PluggedIn{}));

  MetricsSnapshot snapshot;
  snapshot.thermalPressure = ThermalPressure::heavy;
  snapshot.lowPowerMode = true;
  EXPECT_EQ(Power(snapshot).thermalPressure, ThermalPressure::heavy);
  EXPECT_EQ(Power(snapshot).lowPowerMode, true);
}

TEST(FloatingPanelPowerReadingTest, Texts) {
  EXPECT_EQ(Power::timeLeftText(Power::PluggedIn{}), "Plugged in");
  EXPECT_EQ(Power::timeLeftText(Power::Estimating{}), "Estimating");
  // 20 seconds show as 1 minute, not 0.
  EXPECT_EQ(Power::timeLeftText(Power::Left{20}), "1 min of battery");
  // Negative and infinite times give no text. Converting an infinite double to an integer is
  // undefined in C++, so it has to be caught before that.
  EXPECT_EQ(Power::timeLeftText(Power::Left{-1}), std::nullopt);
  EXPECT_EQ(Power::timeLeftText(Power::Left{std::numeric_limits<double>::infinity()}), std::nullopt);

  // The two highest levels share the word "Critical".
  const std::pair<ThermalPressure, const char*> words[] = {
      {ThermalPressure::nominal, "Thermal OK"},      {ThermalPressure::moderate, "Thermal Moderate"},
      {ThermalPressure::heavy, "Thermal Heavy"},     {ThermalPressure::trapping, "Thermal Critical"},
      {ThermalPressure::sleeping, "Thermal Critical"},
  };
  for (const auto& [pressure, text] : words) EXPECT_EQ(Power::thermalText(pressure), text);
  EXPECT_EQ(Power::lowPowerModeText(true), "Low Power Mode on");
  EXPECT_EQ(Power::lowPowerModeText(false), "Low Power Mode off");
}

TEST(FloatingPanelPowerReadingTest, HottestTemperatureRanksByLevelThenDegrees) {
  ChipProfile chip;
  // Each pair is the bound for warm and the bound for hot. The two chips' bounds differ, so the
  // same temperature can be a different level on each.
  chip.cpuTempF = {190, 210};
  chip.gpuTempF = {170, 190};
  const auto hottest = [&](std::optional<double> cpu, std::optional<double> gpu) {
    MetricsSnapshot snapshot;
    snapshot.temperatures = TemperatureStats{cpu, gpu, {}};
    return Power::hottestTemperature(snapshot, chip);
  };
  // The CPU is hotter in degrees but only warm; the GPU is hot.
  EXPECT_EQ(hottest(195, 192), StatReading::temperature(192, chip.gpuTempF));
  // Both are calm, so the degrees decide and the GPU wins.
  EXPECT_EQ(hottest(120, 125), StatReading::temperature(125, chip.gpuTempF));
  EXPECT_EQ(hottest(125.4, 124.6).level, HeatLevel::calm);
  // Both round to 125 and are calm, and then the CPU's reading is used.
  EXPECT_EQ(hottest(125.4, 124.6), StatReading::temperature(125.4, chip.cpuTempF));  // a tie
  EXPECT_EQ(hottest(std::nullopt, 150), StatReading::temperature(150, chip.gpuTempF));
  // A value that is not finite is treated like no value at all.
  EXPECT_EQ(hottest(std::numeric_limits<double>::infinity(), std::nullopt), StatReading::missing());
  EXPECT_EQ(Power::hottestTemperature(MetricsSnapshot{}, chip), StatReading::missing());
}

RunnerState runner(RunnerKind kind, RunnerStatus status, std::optional<double> speed = std::nullopt) {
  RunnerState state;
  state.kind = kind;
  state.status = status;
  state.tokensPerSecond = speed;
  return state;
}

TEST(FloatingPanelRunnerReadingTest, PicksTheFirstBusiestRunner) {
  // No list and an empty list both lead to no runner, and then there is no name either.
  EXPECT_EQ(FloatingPanelRunnerReading(std::nullopt).runner, std::nullopt);
  EXPECT_EQ(FloatingPanelRunnerReading(std::vector<RunnerState>{}).name(), std::nullopt);

  // The status decides before the list order: the idle runner comes first and still loses to the
  // one generating.
  const FloatingPanelRunnerReading reading(std::vector<RunnerState>{
      runner(RunnerKind::ollama, RunnerStatus::idle),
      runner(RunnerKind::llamaServer, RunnerStatus::generating, 35),
      runner(RunnerKind::lmStudio, RunnerStatus::busy, 20),
  });
  EXPECT_EQ(reading.name(), "llama-server");
  EXPECT_EQ(reading.stateText(), "Generating");
  EXPECT_EQ(reading.tokensPerSecond(), 35);
  EXPECT_EQ(reading.speed(), (StatText{"35", "tok/s"}));

  // Processing a prompt and generating rank alike, so the first in the list wins.
  const FloatingPanelRunnerReading tie(std::vector<RunnerState>{
      runner(RunnerKind::omlx, RunnerStatus::processingPrompt),
      runner(RunnerKind::mlxVlm, RunnerStatus::generating),
  });
  EXPECT_EQ(tie.name(), "oMLX");
  EXPECT_EQ(tie.stateText(), "Processing prompt");
}

TEST(FloatingPanelRunnerReadingTest, SpeedOnlyWithinBounds) {
  const struct {
    std::optional<double> rate;
    std::optional<double> shown;
  } cases[] = {
      {250'000, std::nullopt}, {100'000, std::nullopt}, {99'999, 99'999}, {-1, std::nullopt},
      {-0.0, 0.0}, {std::numeric_limits<double>::quiet_NaN(), std::nullopt}, {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const FloatingPanelRunnerReading reading(std::vector<RunnerState>{runner(RunnerKind::ollama, RunnerStatus::unknown, c.rate)});
    EXPECT_EQ(reading.tokensPerSecond(), c.shown);
    EXPECT_EQ(reading.speed().has_value(), c.shown.has_value());
    // A refused speed does not hide the runner: its name stays, and an unknown status simply has
    // no text.
    EXPECT_EQ(reading.name(), "Ollama");
    EXPECT_EQ(reading.stateText(), std::nullopt);
  }
  // -0.0 equals 0.0 in C++, so the table above cannot tell them apart. The sign bit shows that the
  // zero was really cleaned, since formatting a negative zero would print a minus sign.
  EXPECT_FALSE(std::signbit(*FloatingPanelRunnerReading(std::vector<RunnerState>{
      runner(RunnerKind::ollama, RunnerStatus::idle, -0.0)}).tokensPerSecond()));
}

}  // namespace
}  // namespace vorbel
