// The loaded-models tile's model: which state it shows, the shared bar scale, and each model's
// fit verdict with the advice to copy.
#include "MonitorUI/MemoryTiles/Tile20LoadedModelsModel.h"
#include "MonitorModel/Settings/ShownMemoryNumber.h"
#include "MonitorModel/Settings/UnloadAdvice.h"

#include "../MachineFixtures.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorbel {
namespace {

using namespace test_support;
using Model = Tile20LoadedModelsModel;
// A binary gigabyte. The expected texts print 64 * GiB as "64 GB", so the GB they show counts 2^30
// bytes, not 10^9.
constexpr std::uint64_t GiB = 1ull << 30;

// Wholly in GPU memory unless told otherwise.
OllamaModel model(std::string name, std::uint64_t size, std::optional<std::uint64_t> vram = std::nullopt) {
  OllamaModel m;
  m.name = std::move(name);
  m.sizeBytes = size;
  // `value_or` falls back only on nullopt, so an explicit 0 is kept. That is how a case asks for a
  // model that sits wholly on the CPU.
  m.vramBytes = vram.value_or(size);
  return m;
}

// Test input with defaults that trip no rule by themselves: live, 64 GB in total, 20 GB used, so
// 44 GB free. A case names only the fields its rule depends on. Designated initialisers must
// follow the declaration order, so moving a field here breaks the cases that set it.
struct Machine {
  std::optional<std::uint64_t> gpuLimit;
  std::optional<MemoryStats> memory = MemoryStats{.totalBytes = 64 * GiB, .usedBytes = 20 * GiB};
  // nullopt and an empty list mean different things: no Ollama data at all, against an Ollama that
  // answers with nothing loaded.
  std::optional<std::vector<OllamaModel>> ollama;
  std::optional<OllamaAbsence> absence;
  std::vector<RunnerState> runners;
  MachineStatus status = MachineStatus::live;

  MachineEntry entry() const {
    MetricsSnapshot s = snapshotAt(0);
    s.memory = memory;
    if (ollama) s.ollama = OllamaStats{.models = *ollama};
    s.ollamaAbsence = absence;
    if (!runners.empty()) s.runners = runners;
    MachineInfo info = machineInfo();
    // Overwrites the limit of the fixture's chip even with nullopt, so no case depends on what
    // that chip profile holds.
    info.chip.gpuWorkingSetBytes = gpuLimit;
    return entryOf(status, s, info);
  }
  // Judged by the tile's default rule unless a case passes its own. The expected texts below rest
  // on that default being 80 % of the limit and 4 GB kept free.
  Model build(FitRule rule = FitRule()) const { return Model(entry(), rule); }
};

RunnerState runner(RunnerKind kind, std::vector<OllamaModel> models) {
  RunnerState r;
  r.kind = kind;
  r.models = std::move(models);
  return r;
}

// For machines with a single model. `std::get` throws when the content is not a list of groups,
// and `at` throws on an empty one, so a wrong state fails the test instead of reading past the
// end. The row is returned by value because callers pass temporary models.
Model::Row onlyRow(const Model& m) {
  const auto& groups = std::get<Model::Groups>(m.content).groups;
  EXPECT_EQ(groups.size(), 1u);
  return groups.at(0).rows.at(0);
}

TEST(LoadedModelsModel, ContentFollowsStatusRunnersAndTheAbsenceReason) {
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  // Status is looked at first: the snapshot still lists a model here, yet offline hides it.
  EXPECT_EQ((Machine{.ollama = std::vector{model("a", GiB)}, .status = MachineStatus::offline}.build().content),
            Model::Content(Model::Offline{}));
  EXPECT_EQ((Machine{.ollama = std::vector{model("a", GiB)}, .status = MachineStatus::notSetUp}.build().content),
            Model::Content(Model::Offline{}));
  // A waiting machine reads as not running even though its snapshot lists a model.
  EXPECT_EQ((Machine{.ollama = std::vector{model("a", GiB)}, .status = MachineStatus::waiting}.build().content),
            Model::Content(Model::NotRunning{}));
  EXPECT_EQ((Machine{.ollama = std::vector<OllamaModel>{}}.build().content), Model::Content(Model::NothingLoaded{}));

  // With neither a model list nor a runner, the absence reason picks the state. The flag is true
  // for `appNotRunning` alone, the hint text is set for two of the reasons, and no reason at all
  // gives the plain not-running state.
  const std::pair<std::optional<OllamaAbsence>, Model::Content> absences[] = {
      {OllamaAbsence::off, Model::Off{}},
      {OllamaAbsence::notInstalled, Model::NotInstalled{}},
      {OllamaAbsence::appNotRunning, Model::NotRunning{true, std::nullopt}},
      {OllamaAbsence::commandNotRunning, Model::NotRunning{false, "Start it with ollama serve"}},
      {OllamaAbsence::notOllama, Model::NotRunning{false, "Another app answers on Ollama's port"}},
      {std::nullopt, Model::NotRunning{false, std::nullopt}},
  };
  for (const auto& [absence, content] : absences) EXPECT_EQ((Machine{.absence = absence}.build().content), content);
}

TEST(LoadedModelsModel, OtherRunnersShowWhateverOllamaIsDoing) {
  // Ollama answers with an empty list here. It must add no empty group of its own, and must not
  // turn the tile to "nothing loaded" while another runner holds a model.
  const Model lmStudio =
      Machine{.ollama = std::vector<OllamaModel>{}, .runners = {runner(RunnerKind::lmStudio, {model("m", 2 * GiB)})}}.build();
  // A reference into `lmStudio`, so the model needs a name: taken from a temporary, the groups
  // would be gone by the next line.
  const auto& groups = std::get<Model::Groups>(lmStudio.content).groups;
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].name, "LM Studio");

  const Model omlx =
      Machine{.absence = OllamaAbsence::notInstalled, .runners = {runner(RunnerKind::omlx, {model("m", 2 * GiB)})}}.build();
  EXPECT_EQ(std::get<Model::Groups>(omlx.content).groups.at(0).id, RunnerKind::omlx);

  const Model both = Machine{.ollama = std::vector{model("o", GiB)},
                             .runners = {runner(RunnerKind::llamaServer, {model("l", GiB), model("k", GiB)})}}
                         .build();
  const auto& g = std::get<Model::Groups>(both.content).groups;
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].name, "Ollama");
  EXPECT_EQ(g[1].name, "llama-server");
  // Row ids count from 0 within their own group. Counted over both groups, this row would be 2, as
  // Ollama's one row comes before it.
  EXPECT_EQ(g[1].rows[1].id, 1);
}

TEST(LoadedModelsModel, PoolAndScaleNoteNameTheScaleInUse) {
  const Model memory = Machine{.ollama = std::vector<OllamaModel>{}}.build();
  EXPECT_EQ(memory.pool, "64 GB memory");
  // A GPU's own memory beside it is no reason to call the machine's memory unified.
  EXPECT_EQ((Machine{.gpuLimit = 48 * GiB, .ollama = std::vector<OllamaModel>{}}.build().pool), "64 GB memory");
  EXPECT_EQ(memory.scaleNote, "Bar scale: 0 to 64 GB memory.");
  // A GPU limit takes over the scale from the memory total, while the pool text above stays at 64
  // GB.
  EXPECT_EQ((Machine{.gpuLimit = 48 * GiB, .ollama = std::vector<OllamaModel>{}}.build().scaleNote),
            "Bar scale: 0 to 48 GB GPU limit.");
  // A limit of 0 counts as no limit, so the scale falls back to memory instead of running from 0
  // to 0.
  EXPECT_EQ((Machine{.gpuLimit = 0, .ollama = std::vector<OllamaModel>{}}.build().scaleNote), memory.scaleNote);
  const Model none = Machine{.memory = std::nullopt, .ollama = std::vector<OllamaModel>{}}.build();
  EXPECT_EQ(none.pool, std::nullopt);
  EXPECT_EQ(none.scaleNote, std::nullopt);
  // An offline machine keeps the GPU limit's scale.
  EXPECT_EQ((Machine{.gpuLimit = 48 * GiB, .status = MachineStatus::offline}.build().scaleNote),
            "Bar scale: 0 to 48 GB GPU limit.");
}

TEST(LoadedModelsModel, RowsMeasureEveryModelOnTheSharedScale) {
  // 80 of 64 GB would be a share of 1.25, which is capped at 1 and flagged as over the scale. 32
  // of 64 GB is 0.5, a value a double holds exactly, so plain equality works.
  const Model m = Machine{.ollama = std::vector{model("big", 80 * GiB), model("half", 32 * GiB), model("none", 0)}}.build();  // 64 GB scale
  const auto& rows = std::get<Model::Groups>(m.content).groups.at(0).rows;
  EXPECT_EQ(rows[0].barShare, 1);
  EXPECT_TRUE(rows[0].isOverScale);
  EXPECT_EQ(rows[1].barShare, 0.5);
  EXPECT_FALSE(rows[1].isOverScale);
  EXPECT_EQ(rows[1].legend, "32 GB in memory");
  EXPECT_EQ(rows[2].size, StatText::missing());
  EXPECT_EQ(rows[2].legend, "No size reported");
  // Size 0 is taken as "not reported", not as a tiny model that fits. The row then has no verdict,
  // only a reason.
  EXPECT_EQ(rows[2].verdict, std::nullopt);
  EXPECT_EQ(rows[2].reason, "Size unknown");

  const Model noMemory = Machine{.memory = std::nullopt, .ollama = std::vector{model("m", GiB)}}.build();
  EXPECT_EQ(onlyRow(noMemory).verdict, std::nullopt);
  EXPECT_EQ(onlyRow(noMemory).reason, "No memory data");
  // With neither memory nor a GPU limit there is no scale to divide by, and the share is 0.
  EXPECT_EQ(onlyRow(noMemory).barShare, 0);
}

TEST(LoadedModelsModel, VerdictsTakeTheFirstRuleThatMatches) {
  const std::string smaller = "Try a smaller version, or lower its context length.";
  struct Case {
    const char* what;
    Machine machine;
    Tile20Fit fit;
    std::string reason;
  };
  // The order of the rules shows at the edges. Against a 10 GB limit, 11 is too big, 10 is only
  // tight, and 8, exactly 80 %, still fits. The largest 64-bit size must not wrap in the
  // arithmetic, and it is too big before it is slow, though none of it is on the GPU. Used 70 of
  // 64 GB must count as 0 free, as an unsigned difference would wrap to a huge amount. A GPU
  // figure of 0 means CPU for Ollama but "not reported" for another runner.
  const Case cases[] = {
      {"bigger than the limit", {.gpuLimit = 10 * GiB, .ollama = std::vector{model("m", 11 * GiB)}}, Tile20Fit::wontFit,
       "Bigger than the 10 GB GPU limit"},
      {"exactly the limit is not too big", {.gpuLimit = 10 * GiB, .ollama = std::vector{model("m", 10 * GiB)}},
       Tile20Fit::tight, "Uses more than 80% of the 10 GB GPU limit"},
      {"exactly 80 % is not tight", {.gpuLimit = 10 * GiB, .ollama = std::vector{model("m", 8 * GiB)}}, Tile20Fit::fits,
       "Fits on the GPU"},
      {"part on the CPU", {.ollama = std::vector{model("m", 8 * GiB, 6 * GiB)}}, Tile20Fit::tight,
       "Part runs on the CPU, so it is slower"},
      {"all of it on the GPU", {.ollama = std::vector{model("m", 8 * GiB, 8 * GiB)}}, Tile20Fit::fits, "Fits on the GPU"},
      {"critical pressure",
       {.memory = MemoryStats{.pressureLevel = MemoryPressureLevel::critical, .totalBytes = 64 * GiB, .usedBytes = 20 * GiB},
        .ollama = std::vector{model("m", 8 * GiB)}},
       Tile20Fit::tight, "Memory pressure is critical"},
      {"warn pressure is no rule",
       {.memory = MemoryStats{.pressureLevel = MemoryPressureLevel::warn, .totalBytes = 64 * GiB, .usedBytes = 20 * GiB},
        .ollama = std::vector{model("m", 8 * GiB)}},
       Tile20Fit::fits, "Fits on the GPU"},
      {"wholly on the CPU", {.ollama = std::vector{model("m", 8 * GiB, 0)}}, Tile20Fit::tight,
       "Runs on the CPU, so it is slower"},
      {"bigger than all memory without a GPU limit", {.ollama = std::vector{model("m", 1'500'000'000'000)}},
       Tile20Fit::wontFit, "Bigger than the 64 GB of memory"},
      {"the largest size without a GPU limit",
       {.ollama = std::vector{model("m", std::numeric_limits<std::uint64_t>::max(), 0)}}, Tile20Fit::wontFit,
       "Bigger than the 64 GB of memory"},
      {"a runner's model reports no GPU figure", {.runners = {runner(RunnerKind::llamaServer, {model("m", 8 * GiB, 0)})}},
       Tile20Fit::fits, "Fits on the GPU"},
      {"used above total leaves nothing free",
       {.memory = MemoryStats{.totalBytes = 64 * GiB, .usedBytes = 70 * GiB}, .ollama = std::vector{model("m", 8 * GiB)}},
       Tile20Fit::tight, "Free memory is under the 4 GB you set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Model::Row row = onlyRow(c.machine.build());
    // ASSERT rather than EXPECT, since the lines below dereference the verdict. It ends the whole
    // test, so later cases do not run.
    ASSERT_TRUE(row.verdict);
    EXPECT_EQ(row.verdict->fit, c.fit);
    EXPECT_EQ(row.verdict->reason, c.reason);
    EXPECT_EQ(row.reason, c.reason);
    if (c.fit == Tile20Fit::fits) {
      EXPECT_EQ(row.verdict->next, std::nullopt);
    }
  }
  EXPECT_EQ(onlyRow(Machine{.gpuLimit = 10 * GiB, .ollama = std::vector{model("m", 11 * GiB)}}.build()).verdict->next,
            smaller);
}

TEST(LoadedModelsModel, OnlyTheBiggestModelsAreJudgedByFreeMemory) {
  // 3.2 GB free, under the 4 GB kept free: both largest models, never the smaller one.
  const Machine m{.memory = MemoryStats{.totalBytes = 64 * GiB, .usedBytes = 64 * GiB - 3435973836ull},
                  .ollama = std::vector{model("a:7b", 8 * GiB), model("b", 8 * GiB), model("c", 2 * GiB)}};
  const Model built = m.build();
  const auto& rows = std::get<Model::Groups>(built.content).groups.at(0).rows;
  EXPECT_EQ(rows[0].verdict->fit, Tile20Fit::tight);
  // The sentence ends in a colon because the command is kept apart in `nextCommand`, where it can
  // be copied without the words.
  EXPECT_EQ(rows[0].verdict->next, "Quit other apps or unload a model:");
  EXPECT_EQ(rows[0].verdict->nextCommand, "ollama stop a:7b");
  EXPECT_EQ(rows[1].verdict->fit, Tile20Fit::tight);
  EXPECT_EQ(rows[2].verdict->fit, Tile20Fit::fits);
  // Keeping 3 GB free is met by 3.2 GB.
  EXPECT_EQ(std::get<Model::Groups>(m.build(FitRule(80, 3)).content).groups[0].rows[0].verdict->fit, Tile20Fit::fits);
}

TEST(LoadedModelsModel, UnloadTimesCountFromTheSnapshot) {
  // The snapshot is stamped `sampleTime(0)`, so the argument is the distance from the snapshot to
  // the unload. The real clock plays no part.
  const auto unloads = [](double secondsAhead) {
    OllamaModel m = model("m", GiB);
    m.expiresAt = sampleTime(secondsAhead);
    return onlyRow(Machine{.ollama = std::vector{m}}.build()).unloads;
  };
  EXPECT_EQ(unloads(0), "Unloading");
  EXPECT_EQ(unloads(-5), "Unloading");
  // A day ahead reads as kept loaded and five minutes as a countdown. Where one turns into the
  // other is not pinned here.
  EXPECT_EQ(unloads(86'400), "Kept loaded");
  EXPECT_EQ(unloads(300), "Unloads in " + StatFormat::durationText(300));
  EXPECT_EQ(onlyRow(Machine{.ollama = std::vector{model("m", GiB)}}.build()).unloads, std::nullopt);
}

TEST(LoadedModelsModel, UnloadAdviceQuotesTheModelNameForTheShell) {
  // Plain names stay bare; the others go in single quotes, where the shell expands nothing. A
  // quote inside closes the string, adds an escaped quote and opens it again: it's becomes
  // 'it'\''s'. A leading ~/ stays outside the quotes so that it still means the home folder, but
  // ~bob is quoted, as the shell would read it as another user's home.
  const std::pair<std::string, std::string> names[] = {
      {"llama3:8b", "ollama stop llama3:8b"},
      {"it's", "ollama stop 'it'\\''s'"},
      {"$(rm -rf ~)", "ollama stop '$(rm -rf ~)'"},
      {"`id`", "ollama stop '`id`'"},
      {"a\nb", "ollama stop 'a\nb'"},
      {"-rf", "ollama stop -rf"},
      {"~bob", "ollama stop '~bob'"},
      {"~/models/m", "ollama stop ~/models/m"},
      {"~/my model", "ollama stop ~/'my model'"},
  };
  for (const auto& [name, command] : names) EXPECT_EQ(unloadAdvice(RunnerKind::ollama, name).nextCommand, command) << name;
  // Compared whole, to show that the command is empty: runners other than Ollama get words only.
  EXPECT_EQ(unloadAdvice(RunnerKind::lmStudio, "m"), (UnloadAdvice{"Quit other apps, or eject the model in LM Studio.", {}}));
  EXPECT_EQ(unloadAdvice(RunnerKind::omlx, "m").next, "Quit other apps, or unload the model in oMLX.");
  EXPECT_EQ(unloadAdvice(RunnerKind::llamaServer, "m").next, "Quit other apps, or stop llama-server to free the model.");
  EXPECT_EQ(unloadAdvice(RunnerKind::mlxVlm, "m").next, "Quit other apps, or stop mlx-vlm to free the model.");
}

TEST(LoadedModelsModel, ShownMemoryNumberReadsTheFigureBack) {
  EXPECT_EQ(shownMemoryNumber(0), 0);
  // The bytes divide to just under 3.2. The result must be the number as displayed, so it is
  // compared exactly.
  EXPECT_EQ(shownMemoryNumber(3435973836ull), 3.2);
  EXPECT_EQ(shownMemoryNumber(64 * GiB), 64);
  EXPECT_EQ(shownMemoryNumber(2000000 * GiB), 2000000);  // "2,000,000" without its commas
}

}  // namespace
}  // namespace vorbel
