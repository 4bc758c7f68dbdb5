/*
 * Pins the exact words and identifiers that alerts carry. The factory functions of Alert turn a
 * machine, a kind and optional figures into a title and body, and notificationID joins the machine
 * with the kind. The tests are tables of expected strings, so a change of wording, rounding or
 * list punctuation has to be made here too. Hot chip texts depend on a process-wide temperature
 * unit, which the tests set for themselves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MonitorFixtures.h"
#include "MonitorModel/Alert.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel {
namespace {

using testing::studio;

// The identifier has to tell apart every kind and detail on one machine, or two alerts would share
// one notification. Its words are fixed strings, so renaming an enum case must not alter them.
TEST(AlertText, IdentifiesEachAlertByMachineAndKind) {
  // Given in lower case although the expected identifier has it in upper case, which shows that
  // the identifier is written from the parsed value and not from the text.
  const auto rule = *Uuid::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  const struct {
    AlertKind kind;
    std::string expected;
  } cases[] = {
      {AlertKind::hotChip(ChipPart::cpu), "box.hot.cpu"},
      {AlertKind::hotChip(ChipPart::gpu), "box.hot.gpu"},
      {AlertKind::memoryPressure(MemoryPressureLevel::critical), "box.memory.critical"},
      {AlertKind::memoryPressure(MemoryPressureLevel::warn), "box.memory.warn"},
      {AlertKind::panelWarning(FloatingPanelWarning::nearGPULimit), "box.panel.nearGPULimit"},
      {AlertKind::panelWarning(FloatingPanelWarning::swapOnLowDisk), "box.panel.swapOnLowDisk"},
      {AlertKind::rule(rule), "box.rule.E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
      {AlertKind::localAI(LocalAIAlert::twoRunners), "box.ai.twoRunners"},
      {AlertKind::memoryGrowth("com.example.Builder"), "box.growth.com.example.Builder"},
      {AlertKind::sleepCutShort(), "box.sleep"},
  };
  for (const auto& c : cases) {
    // Title and body are empty because the identifier comes from the machine and the kind alone.
    const Alert alert{"box", c.kind, "", ""};
    EXPECT_EQ(alert.notificationID(), c.expected);
  }
}

TEST(AlertText, KindsAreEqualByFamilyAndDetail) {
  EXPECT_EQ(AlertKind::hotChip(ChipPart::cpu), AlertKind::hotChip(ChipPart::cpu));
  EXPECT_NE(AlertKind::hotChip(ChipPart::cpu), AlertKind::hotChip(ChipPart::gpu));
  EXPECT_NE(AlertKind::memoryGrowth("a"), AlertKind::memoryGrowth("b"));
  // Equal kinds must hash alike to work as keys in unordered containers. Nothing is asked of the
  // hashes of different kinds, since they may collide.
  EXPECT_EQ(std::hash<AlertKind>{}(AlertKind::memoryGrowth("a")),
            std::hash<AlertKind>{}(AlertKind::memoryGrowth("a")));
  EXPECT_EQ(AlertKind::localAI(LocalAIAlert::slowedByHeat).family(), AlertKind::Family::localAI);
}

TEST(AlertText, WritesTitlesAndBodiesWithOrWithoutTheirFigures) {
  const TemperatureUnitScope unit(TemperatureUnit::fahrenheit);  // the process-wide unit, whatever ran before
  // An id other than this computer's, though the display name remains Studio. The last two growth
  // cases use the difference: this machine is called by its name, the local one "this computer".
  const MachineInfo box = studio(MachineID{"box"});
  // The direction is left at its default, which the expected title shows to be above.
  AlertRule rule;
  rule.stat = AlertRule::Stat::memoryPressure;
  rule.value = 50;
  rule.seconds = 10;
  MemoryGrowthForecast growth{"com.example.Builder", "Builder", 50e6, 90};
  // One, two and three runners cover the forms a list can take: a single name with "has", two
  // joined by "and", and three with commas before the last "and".
  const std::vector<RunnerKind> ollama{RunnerKind::ollama};
  const std::vector<RunnerKind> two{RunnerKind::ollama, RunnerKind::lmStudio};
  const std::vector<RunnerKind> three{RunnerKind::ollama, RunnerKind::llamaServer,
                                      RunnerKind::mlxVlm};
  using W = FloatingPanelWarning;
  // Figures are rounded to whole units: 0.915 becomes 92%, and 12.4 billion bytes become 12 GB. A
  // missing figure, or one that is not a number, switches to a sentence without it. Forecast texts
  // are compared with the forecast's own sentence, so their wording is not repeated here.
  const struct {
    Alert alert;
    std::string title;
    std::string body;
  } cases[] = {
      {Alert::hotChip(box, ChipPart::gpu, 201), "GPU is hot", "Studio GPU at 201\u00B0F"},
      {Alert::memoryPressure(box, MemoryPressureLevel::critical, 0.915), "Memory pressure critical",
       "Studio memory pressure at 92%"},
      {Alert::memoryPressure(box, MemoryPressureLevel::warn, std::nullopt),
       "Memory pressure tight", "Studio is low on memory"},
      {Alert::memoryPressure(box, MemoryPressureLevel::warn, std::nan("")),
       "Memory pressure tight", "Studio is low on memory"},
      {Alert::panelWarning(box, W::swapOnLowDisk, 12'400'000'000, std::nullopt),
       "Swap is growing on a nearly full disk", "Studio has 12 GB free and swap is growing"},
      {Alert::panelWarning(box, W::swapOnLowDisk, std::nullopt, std::nullopt),
       "Swap is growing on a nearly full disk", "Studio is low on disk space and swap is growing"},
      {Alert::panelWarning(box, W::lowDisk, 12'400'000'000, std::nullopt), "Disk space is low",
       "Studio has 12 GB free"},
      {Alert::panelWarning(box, W::lowDisk, std::nullopt, std::nullopt), "Disk space is low",
       "Studio is low on disk space"},
      {Alert::panelWarning(box, W::diskFilling, std::nullopt, DiskFillForecast{2e6, 5400}),
       "Disk is filling up", DiskFillForecast{2e6, 5400}.sentence()},
      {Alert::panelWarning(box, W::diskFilling, std::nullopt, std::nullopt), "Disk is filling up",
       "Studio is running out of disk space"},
      {Alert::panelWarning(box, W::swapGrowing, std::nullopt, std::nullopt), "Swap is growing",
       "Studio is writing to swap"},
      {Alert::panelWarning(box, W::nearGPULimit, std::nullopt, std::nullopt),
       "Near the GPU memory limit", "Studio GPU memory is almost full"},
      {Alert::panelWarning(box, W::cpuFallback, std::nullopt, std::nullopt),
       "A model is partly on the CPU", "Studio has a loaded model that does not fit on the GPU"},
      {Alert::panelWarning(box, W::onBattery, std::nullopt, std::nullopt),
       "On battery with a model loaded", "Studio is running on battery"},
      {Alert::rule(box, rule, {62, "62%"}), "Memory pressure is above 50%",
       "Studio at 62% for more than 10 s"},
      {Alert::memoryTight(box, ollama, 0.8), "Memory is tight with a model loaded",
       "Studio memory pressure at 80%. Ollama has a model loaded."},
      {Alert::memoryTight(box, two, std::nullopt), "Memory is tight with a model loaded",
       "Studio is low on memory. Ollama and LM Studio have models loaded."},
      {Alert::twoRunners(box, three), "Two runners hold models",
       "Ollama, llama-server, and mlx-vlm have models loaded on Studio."},
      {Alert::slowedByHeat(box, ThermalPressure::heavy, two), "Slowed by heat while generating",
       "Studio thermal pressure is heavy while Ollama and LM Studio is busy."},
      {Alert::memoryGrowth(box, growth), "Memory is filling up fast", growth.sentence("Studio")},
      {Alert::memoryGrowth(studio(), growth), "Memory is filling up fast",
       growth.sentence("this computer")},
  };
  for (const auto& c : cases) {
    // The identifier is printed on failure to tell which row went wrong.
    EXPECT_EQ(c.alert.title, c.title) << c.alert.notificationID();
    EXPECT_EQ(c.alert.body, c.body) << c.alert.notificationID();
  }
}

TEST(AlertText, ShowsTheHotChipInTheProcessWideUnit) {
  // The body is written when the alert is built, so the unit has to be set before that and can be
  // put back before the checks. The reading is in Fahrenheit: 200 less 32, times 5/9, is 93.3,
  // shown as 93.
  setCurrentTemperatureUnit(TemperatureUnit::celsius);
  const Alert alert = Alert::hotChip(studio(), ChipPart::cpu, 200);
  setCurrentTemperatureUnit(TemperatureUnit::fahrenheit);
  EXPECT_EQ(alert.body, "Studio CPU at 93\u00B0C");
  EXPECT_EQ(alert.machine, "this-mac");
}

}  // namespace
}  // namespace vorbel
