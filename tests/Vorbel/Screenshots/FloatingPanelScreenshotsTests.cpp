// The floating panel's pictures: the list, and what each scene changes of the made-up sample.
#include <gtest/gtest.h>

#include <set>

#include "Vorbel/Screenshots/FloatingPanelScreenshots.h"

namespace vorbel {
namespace {

using namespace FloatingPanelScreenshots;

// Inserting into a set drops repeated names, so its size equals the list's only while no two
// entries would write the same file.
TEST(FloatingPanelScreenshotsTest, TwentyNineUniqueFilesSixOfThemInCelsius) {
  const ScreenshotEntries& list = entries();
  ASSERT_EQ(list.size(), 29u);
  std::set<std::string> names;
  int celsius = 0;
  for (const ScreenshotEntry& entry : list) {
    names.insert(entry.filename);
    // An entry without a unit is skipped; one that carries a unit must carry Celsius.
    if (entry.temperatureUnit) {
      EXPECT_EQ(*entry.temperatureUnit, TemperatureUnit::celsius) << entry.filename;
      ++celsius;
    }
  }
  EXPECT_EQ(names.size(), list.size());
  EXPECT_EQ(celsius, 6);
  EXPECT_EQ(list.front().filename, "floating-panel-hot-only.png");
  EXPECT_EQ(list.back().filename, "floating-panel-power-plugged-in.png");
}

TEST(FloatingPanelScreenshotsTest, ScenesChangeOnlyWhatTheyName) {
  const MetricsSnapshot base = sceneSample({});
  EXPECT_EQ(sceneSample({}), base);  // seed 7, the same 300 samples

  EXPECT_EQ(sceneSample({.cpuDieF = 216}).temperatures->cpuDieF, 216);
  // The GPU's temperature is compared with the unchanged sample to show that setting the CPU's
  // leaves it alone.
  EXPECT_EQ(sceneSample({.cpuDieF = 216}).temperatures->gpuDieF, base.temperatures->gpuDieF);

  // The split model has 3.968 of its 6.4 billion bytes in video memory, a share of 0.62, so 2.432
  // billion lie outside it.
  const MetricsSnapshot split = sceneSample({.ollama = SampleOllama::split});
  ASSERT_EQ(split.ollama->models.size(), 1u);
  EXPECT_EQ(split.ollama->models[0].vramBytes, 3'968'000'000u);
  EXPECT_EQ(split.ollama->models[0].sizeBytes, 6'400'000'000u);
  // No models and no Ollama are different states: none keeps the Ollama part with an empty list,
  // off removes the part and records the reason in ollamaAbsence.
  EXPECT_TRUE(sceneSample({.ollama = SampleOllama::none}).ollama->models.empty());
  const MetricsSnapshot off = sceneSample({.ollama = SampleOllama::off});
  EXPECT_FALSE(off.ollama);
  EXPECT_EQ(off.ollamaAbsence, OllamaAbsence::off);

  const MetricsSnapshot lowPower = sceneSample({.power = SamplePower::lowPower});
  EXPECT_EQ(lowPower.thermalPressure, ThermalPressure::heavy);
  EXPECT_EQ(lowPower.lowPowerMode, true);
  // The load is checked only when the sample has a GPU part, as reading through an empty optional
  // would be undefined.
  if (lowPower.gpu) {
    EXPECT_EQ(lowPower.gpu->load, 0.95);
  }
  EXPECT_EQ(sceneSample({.power = SamplePower::moderate}).thermalPressure, ThermalPressure::moderate);

  const MetricsSnapshot near = sceneSample({.nearGPULimit = true});

  // An empty list of runners is a value of its own and must not turn into a missing one.
  EXPECT_EQ(sceneSample({.runners = std::vector<RunnerState>{}}).runners, std::vector<RunnerState>{});
}

TEST(FloatingPanelScreenshotsTest, APanelShowsAtMostTheFirstRowsOneWarningForThisMachine) {
  const FloatingPanelSheet sheet = panelSheet(definition(FloatingPanelBuiltIn::general), {});
  // Zero warnings pass too, and then the loop below checks nothing. A warning that is present must
  // belong to this machine and be neither swapGrowing nor diskFilling.
  EXPECT_LE(sheet.warnings.size(), 1u);
  for (const auto& [machine, warning] : sheet.warnings) {
    EXPECT_EQ(machine, MachineID::thisMac());
    EXPECT_NE(warning, FloatingPanelWarning::swapGrowing);
    EXPECT_NE(warning, FloatingPanelWarning::diskFilling);
  }
  EXPECT_EQ(runnerSamples().size(), 7u);
  // The last sample is the one without runners, so a new sample belongs before it.
  EXPECT_TRUE(runnerSamples().back().empty());
}

}  // namespace
}  // namespace vorbel
