/*
 * Checks how models loaded by Ollama and other local runners are grouped for display, along with
 * the wording and raw values of related alerts, leftover processes and recorded samples. Two
 * helpers build a model with just a name and an idle runner holding given models. The grouping
 * test feeds them through a snapshot and then renames the models in that same snapshot.
 */
#include <gtest/gtest.h>

#include "ZidedezUzar/LocalAI/LeftoverLine.h"
#include "ZidedezUzar/LocalAI/LoadedModelGroup.h"
#include "ZidedezUzar/LocalAI/LocalAIAlert.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/LocalAI/RecordedRequest.h"

namespace vorbel {
namespace {

OllamaModel model(std::string name) {
  OllamaModel m;
  m.name = std::move(name);
  return m;
}

RunnerState runner(RunnerKind kind, std::vector<OllamaModel> models) {
  RunnerState state;
  state.kind = kind;
  state.status = RunnerStatus::idle;
  state.models = std::move(models);
  return state;
}

// Ollama's models come from its own stats, so the runner entry of kind ollama is passed over.
// Stats or runners without models form no group. The two llamaServer entries stay apart, which
// makes three groups: o1 with o2, l1 and l2.
TEST(LoadedModelGroup, GroupsOllamaFirstThenEachRunner) {
  MetricsSnapshot empty;
  EXPECT_TRUE(loadedModelGroups(empty).empty());

  MetricsSnapshot lmStudioOnly;
  lmStudioOnly.ollama = OllamaStats{};
  lmStudioOnly.runners = {runner(RunnerKind::lmStudio, {model("a")})};
  const auto groups = loadedModelGroups(lmStudioOnly);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].kind, RunnerKind::lmStudio);
  EXPECT_EQ(groups[0].name(), "LM Studio");

  MetricsSnapshot mixed;
  mixed.ollama = OllamaStats{{model("o1"), model("o2")}};
  mixed.runners = {runner(RunnerKind::ollama, {model("hidden")}), runner(RunnerKind::llamaServer, {model("l1")}),
                   runner(RunnerKind::omlx, {}), runner(RunnerKind::llamaServer, {model("l2")})};
  const auto mixedGroups = loadedModelGroups(mixed);
  ASSERT_EQ(mixedGroups.size(), 3u);
  EXPECT_EQ(mixedGroups[0].kind, RunnerKind::ollama);
  EXPECT_EQ(mixedGroups[2].models, std::vector<OllamaModel>{model("l2")});
  std::vector<std::string> names;
  for (const OllamaModel& m : LoadedModelGroup::allModels(mixedGroups)) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"o1", "o2", "l1", "l2"}));

  // Numbers run on across the groups: o1 and o2 take 1 and 2, l1 and l2 take 3 and 4. The model
  // that is not shown keeps its name and uses up no number. The runner list keeps its length, so
  // l2 is still at index 3.
  const MetricsSnapshot neutral = withNeutralModelNames(mixed);
  EXPECT_EQ(neutral.ollama->models[1].name, "model-2");
  EXPECT_EQ((*neutral.runners)[0].models[0].name, "hidden");
  EXPECT_EQ((*neutral.runners)[1].models[0].name, "model-3");
  EXPECT_EQ((*neutral.runners)[3].models[0].name, "model-4");
}

// The GPU share can't exceed the model's own size, so 9 GB reported for an 8 GB model counts as 8.
TEST(LoadedModelGroup, GpuBytesOfAModel) {
  OllamaModel m;
  m.sizeBytes = 8'000'000'000;
  EXPECT_EQ(m.gpuBytes(), 0u);  // Ollama's 0: the model runs on the CPU
  m.vramBytes = 6'000'000'000;
  EXPECT_EQ(m.gpuBytes(), 6'000'000'000u);
  m.vramBytes = 9'000'000'000;
  EXPECT_EQ(m.gpuBytes(), 8'000'000'000u);
}

// Counts and bytes are summed over the families, while names are listed as given, even twice. The
// unit is chosen before rounding: one byte under a gigabyte reads "1024 MB", not "1.0 GB". Zero
// bytes still read as 1 MB, and the decimal is gone by 12.4 GB, which reads "12 GB".
TEST(LeftoverLine, WordsTheFamilies) {
  constexpr std::uint64_t gib = 1ull << 30;
  struct Case {
    std::vector<LeftoverFamily> families;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{{"A", 1, 47'185'920}}, "1 leftover process from A, 45 MB"},
      {{{"A", 2, gib}, {"B", 1, gib / 2}}, "3 leftover processes from A and B, 1.5 GB"},
      {{{"A", 0, 0}}, "0 leftover processes from A, 1 MB"},
      {{{"A", 1, 0}, {"B", 1, 0}, {"A", 1, gib - 1}}, "3 leftover processes from A, B and A, 1024 MB"},
      {{{"A", 2, gib}}, "2 leftover processes from A, 1.0 GB"},
      {{{"A", 2, static_cast<std::uint64_t>(12.4 * gib)}}, "2 leftover processes from A, 12 GB"},
  };
  for (const Case& c : cases) {
    ProcessStats processes;
    processes.leftovers = c.families;
    EXPECT_EQ(leftoverLine(processes), c.expected);
  }
}

// Raw values are matched by exact letter case, so a renamed or recased one would no longer be
// found from its text.
TEST(LocalAIAlert, Vocabulary) {
  EXPECT_EQ(localAIAlertsNotifiedByDefault(),
            (std::set<LocalAIAlert>{LocalAIAlert::memoryTight, LocalAIAlert::slowedByHeat}));
  EXPECT_EQ(fromRawValue<LocalAIAlert>("memorytight"), std::nullopt);
  EXPECT_EQ(fromRawValue<LocalAIAlert>("twoRunners"), LocalAIAlert::twoRunners);
  EXPECT_EQ(word(LocalAIAlert::slowedByHeat), "Slowed by heat while generating");
  EXPECT_EQ(symbolName(LocalAIAlert::twoRunners), "square.stack.3d.up");
}

// Samples hold pressures as plain text and convert on request. Text that matches no level, such as
// the capitalized "Warn", gives no value instead of a nearest guess.
TEST(RecordedSample, PressuresFromTheirRawValues) {
  RecordedRequest::Sample sample;
  sample.thermalPressure = "heavy";
  sample.memoryPressureLevel = "Warn";
  EXPECT_EQ(sample.thermal(), ThermalPressure::heavy);
  EXPECT_EQ(sample.memory(), std::nullopt);
  sample.memoryPressureLevel = "critical";
  EXPECT_EQ(sample.memory(), MemoryPressureLevel::critical);
}

}  // namespace
}  // namespace vorbel
