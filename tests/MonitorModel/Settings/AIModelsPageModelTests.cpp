/*
 * Checks how loaded models become rows with a verdict, and how the settings page built from the
 * same kind of data words its headers, bars and warnings. The row tests go through rowsOf, which
 * groups the models and turns the groups into rows under one fit rule, 80% and 4 GB. The page
 * tests start from inputs(), change a few fields, build an AIModelsPageModel and read its fields.
 * Both share one fixed time, so words about time don't depend on the clock. Sizes are multiples of
 * 2^30 bytes, which the expected texts call GB.
 */
#include <gtest/gtest.h>

#include <limits>

#include "MonitorModel/Settings/AIModelsPageModel.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {
namespace {

constexpr std::uint64_t gib = std::uint64_t{1} << 30;
// 14:30 in UTC, the zone inputs() sets, so a sighting one minute earlier must read 2:29 PM.
const WallTime now(std::chrono::milliseconds(1'772'721'000'000));

// Wholly in GPU memory unless told otherwise.
OllamaModel model(std::string name, std::uint64_t size, std::optional<std::uint64_t> vram = std::nullopt) {
  OllamaModel m;
  m.name = std::move(name);
  m.sizeBytes = size;
  // An explicit 0 is not the same as no figure: value_or keeps the 0, which means no GPU bytes,
  // and only a missing figure becomes the full size.
  m.vramBytes = vram.value_or(size);
  return m;
}

// Free memory is not set here. The expected texts follow from total less used: 64 GB with 61 GB
// used leaves 3 GB.
MemoryStats memory(std::uint64_t total, std::uint64_t used, MemoryPressureLevel level = MemoryPressureLevel::normal) {
  MemoryStats stats;
  stats.totalBytes = total;
  stats.usedBytes = used;
  stats.pressureLevel = level;
  return stats;
}

// Ollama's models form the first group and the others follow, so tests find Ollama at index 0.
// Passing std::nullopt as the limit stands for a computer with no known GPU limit; leaving it out
// gives 48 GB.
std::vector<LoadedModelGroupRows> rowsOf(std::vector<OllamaModel> ollama, std::optional<MemoryStats> mem,
                                         std::optional<std::uint64_t> limit = 48 * gib,
                                         std::vector<LoadedModelGroup> others = {}) {
  return loadedModelRows(formedModelGroups(true, OllamaStats{std::move(ollama)}, others), mem, limit, FitRule(80, 4), now);
}

// A row without a verdict gives no reason, so one table can hold both kinds of case without
// dereferencing an empty verdict.
std::optional<std::string> reasonOf(const LoadedModelRow& row) {
  return row.verdict ? std::optional(row.verdict->reason) : std::nullopt;
}

TEST(LoadedModelVerdicts, RulesApplyInOrder) {
  struct Case {
    const char* what;
    OllamaModel model;
    MemoryStats memory;
    std::optional<std::string> reason;
  };
  // Neighbouring cases pin where each rule starts. 80% of 48 GB is 38.4 GB, written gib * 192 / 5
  // to stay in whole numbers: exactly that still fits, while 48 GB is over the share but not over
  // the limit. Free memory is compared as it is shown: 3.96 GB free reads as 4.0 and passes the 4
  // GB rule, 3 GB does not. The model's own size is not taken off the free memory, as it is
  // already loaded. Cases that break two rules show which one speaks first.
  const Case cases[] = {
      {"above the limit", model("a", 50 * gib), memory(128 * gib, 8 * gib), "Bigger than the 48 GB GPU limit"},
      {"at the limit", model("a", 48 * gib), memory(128 * gib, 8 * gib), "Uses more than 80% of the 48 GB GPU limit"},
      {"at the share", model("a", gib * 192 / 5), memory(128 * gib, 8 * gib), "Fits on the GPU"},
      {"too little free", model("a", 8 * gib), memory(64 * gib, 61 * gib), "Free memory is under the 4 GB you set"},
      {"shown free rounds up", model("a", 8 * gib), memory(64 * gib, 64 * gib - gib * 396 / 100), "Fits on the GPU"},
      {"part on CPU before pressure", model("a", 8 * gib, 6 * gib),
       memory(64 * gib, 8 * gib, MemoryPressureLevel::critical), "Part runs on the CPU, so it is slower"},
      {"critical", model("a", 8 * gib), memory(64 * gib, 8 * gib, MemoryPressureLevel::critical),
       "Memory pressure is critical"},
      {"size unknown", model("a", 0), memory(64 * gib, 8 * gib), std::nullopt},
      {"wholly on the CPU", model("a", 8 * gib, 0), memory(64 * gib, 8 * gib), "Runs on the CPU, so it is slower"},
      {"free memory before the CPU", model("a", 8 * gib, 0), memory(64 * gib, 61 * gib),
       "Free memory is under the 4 GB you set"},
  };
  for (const Case& c : cases) {
    const auto groups = rowsOf({c.model}, c.memory);
    EXPECT_EQ(reasonOf(groups.at(0).rows.at(0)), c.reason) << c.what;
  }
}

// Most PCs have no GPU limit Vorbel can read: a loaded model is then judged against all memory,
// as a model not yet loaded is, and a server's absurd size never counts as fitting.
TEST(LoadedModelVerdicts, WithoutAGPULimitAModelBiggerThanAllMemoryWontFit) {
  struct Case {
    const char* what;
    OllamaModel model;
    std::optional<std::string> reason;
  };
  // The 24 GB model equals all memory and so is not bigger; being on the CPU then decides its
  // words. At 25 GB the size speaks before the CPU does.
  const Case cases[] = {
      {"bigger than memory", model("a", 1'500'000'000'000), "Bigger than the 24 GB of memory"},
      {"the largest size", model("a", std::numeric_limits<std::uint64_t>::max()), "Bigger than the 24 GB of memory"},
      {"bigger than memory on the CPU", model("a", 25 * gib, 0), "Bigger than the 24 GB of memory"},
      {"all of memory is not bigger", model("a", 24 * gib, 0), "Runs on the CPU, so it is slower"},
      {"small, on the CPU", model("a", 4 * gib, 0), "Runs on the CPU, so it is slower"},
      {"small, on the GPU", model("a", 4 * gib), "Fits on the GPU"},
  };
  for (const Case& c : cases) {
    // The 30 GB companion is there in every case, so a verdict that added up the group's models
    // would call even the 4 GB one bigger than the 24 GB of memory.
    const auto groups = rowsOf({c.model, model("big", 30 * gib)}, memory(24 * gib, 4 * gib), std::nullopt);
    EXPECT_EQ(reasonOf(groups.at(0).rows.at(0)), c.reason) << c.what;
  }
}

// Ollama's 0 GPU bytes put the model on the CPU; other runners report no GPU figure at all, so
// theirs still count wholly in GPU memory.
TEST(LoadedModelVerdicts, WhereAModelRunsFollowsItsRunner) {
  // The first and last models have the same figures, 4 GB with 0 on the GPU, and differ only in
  // their runner. That alone must turn "on CPU" into "on GPU".
  const auto groups = rowsOf({model("cpu", 4 * gib, 0), model("part", 4 * gib, gib)}, memory(64 * gib, 8 * gib),
                             std::nullopt, {{RunnerKind::llamaServer, {model("served", 4 * gib, 0)}}});
  const LoadedModelRow& cpu = groups.at(0).rows.at(0);
  EXPECT_EQ(cpu.gpuShare, 0);
  // 4 GB of the computer's 64 GB. A sixteenth is exact in binary, so comparing with EXPECT_EQ
  // holds.
  EXPECT_EQ(cpu.cpuShare, 1.0 / 16);
  EXPECT_EQ(cpu.cpuText, "4.0 GB on CPU");
  EXPECT_EQ(cpu.verdict->word, "Tight");
  EXPECT_EQ(reasonOf(groups[0].rows.at(1)), "Part runs on the CPU, so it is slower");
  const LoadedModelRow& served = groups.at(1).rows.at(0);
  EXPECT_EQ(served.cpuText, std::nullopt);
  EXPECT_EQ(served.gpuText, "4.0 GB on GPU");
  EXPECT_EQ(reasonOf(served), "Fits on the GPU");
  // With 3 GB free the verdict offers a command to unload. The name has a space, so it must be
  // quoted to reach the shell as one argument.
  const auto unload = rowsOf({model("my model", 8 * gib)}, memory(64 * gib, 61 * gib));
  EXPECT_EQ(unload[0].rows[0].verdict->nextCommand, "ollama stop 'my model'");
}

TEST(LoadedModelVerdicts, RowsWithoutMemoryOrSizeAndIdsAcrossGroups) {
  // The group without models gets no section, which leaves two of the three. Without memory
  // figures there is nothing to measure against, so even a model of known size gets no verdict.
  const auto none = rowsOf({model("a", 8 * gib), model("b", 0)}, std::nullopt, std::nullopt,
                           {{RunnerKind::lmStudio, {model("c", 4 * gib, 6 * gib)}}, {RunnerKind::omlx, {}}});
  ASSERT_EQ(none.size(), 2u);
  EXPECT_EQ(none[1].name, "LM Studio");
  const auto& a = none[0].rows[0];
  const auto& b = none[0].rows[1];
  const auto& c = none[1].rows[0];
  // Ids run on from one group to the next instead of starting again at 0, so they stay distinct
  // over the whole list.
  EXPECT_EQ((std::vector<int>{a.id, b.id, c.id}), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(a.noVerdictWords, "No memory data");
  // Shares need a total to divide by; without one they are 0.
  EXPECT_EQ(a.gpuShare + a.cpuShare + a.limitShare, 0);
  EXPECT_EQ(b.noVerdictWords, "Size unknown");
  EXPECT_EQ(b.gpuText, "No size reported");
  EXPECT_TRUE(b.size.isMissing());
  EXPECT_EQ(c.cpuText, std::nullopt);  // more GPU memory than size: wholly on the GPU
  EXPECT_EQ(a.context, "Context \u2013");

  OllamaModel timed = model("t", 4 * gib, 3 * gib);
  timed.contextLength = 32768;
  // An expiry that equals the current time already counts as unloading. A day ahead, as set
  // further down, reads as kept loaded instead of as a time.
  timed.expiresAt = now;
  const auto rows = rowsOf({timed}, memory(64 * gib, 8 * gib));
  EXPECT_EQ(rows[0].rows[0].unload, "Unloading");
  EXPECT_EQ(rows[0].rows[0].context, "Context 32,768 tokens");
  EXPECT_EQ(rows[0].rows[0].cpuText, "1.0 GB on CPU");
  timed.expiresAt = now + std::chrono::seconds(86400);
  const auto kept = rowsOf({timed}, memory(64 * gib, 8 * gib));
  EXPECT_EQ(kept[0].rows[0].unload, "Kept loaded");
  EXPECT_TRUE(kept[0].rows[0].keptLoaded);

  const OllamaLastSeen seen{now, 2};
  // No answer from Ollama keeps the earlier sighting, time and count alike, although the clock has
  // moved on 5 seconds. An answer that lists no models is still a sighting and replaces the count
  // 2 with 0.
  EXPECT_EQ(notingOllama(std::nullopt, now + std::chrono::seconds(5), seen), seen);
  EXPECT_EQ(notingOllama(OllamaStats{}, now, seen), (OllamaLastSeen{now, 0}));
}

// A computer with 64 GB, 8 GB of it used, and a 48 GB GPU limit. Neither Ollama's models nor a
// reason for their absence is set, so each test adds the state it is about.
AIModelsPageModel::Inputs inputs() {
  AIModelsPageModel::Inputs in;
  in.memory = memory(64 * gib, 8 * gib);
  in.gpuWorkingSetBytes = 48 * gib;
  in.now = now;
  in.home = "/home/me";
  in.timeZoneId = "UTC";
  return in;
}

// Both runners have models in the inputs, so the empty page can only come from watching being off.
// The runner entry itself stays, to say so.
TEST(AIModelsPage, WatchOffShowsNothingOfTheRunners) {
  auto in = inputs();
  in.watching = false;
  in.ollama = OllamaStats{{model("a", 8 * gib)}};
  in.others = {{RunnerKind::lmStudio, {model("b", 4 * gib)}}};
  const AIModelsPageModel page(in);
  EXPECT_EQ(page.runners.at(0).summary, "Not watching Ollama");
  EXPECT_TRUE(page.groups.empty() && page.ollamaSettings.empty());
  EXPECT_FALSE(page.showsModels);
  EXPECT_EQ(page.connection, std::nullopt);
}

TEST(AIModelsPage, AbsentOllamaByReason) {
  struct Case {
    std::optional<OllamaAbsence> absence;
    std::string detail, body;
    bool canOpen;
    std::optional<AIModelsPageModel::Connection> connection;
  };
  // Only the app that is installed but not running can be opened from the page. An Ollama that is
  // not installed has no connection state at all, unlike the other three, which report notRunning.
  const Case cases[] = {
      {OllamaAbsence::off, "Port 11434", "Vorbel checks every 5 seconds.", false,
       AIModelsPageModel::Connection::notRunning},
      {OllamaAbsence::appNotRunning, "Port 11434", "Vorbel checks every 5 seconds.", true,
       AIModelsPageModel::Connection::notRunning},
      {OllamaAbsence::commandNotRunning, "Command line install \u00B7 port 11434",
       "Vorbel checks every 5 seconds and fills in once it answers.", false, AIModelsPageModel::Connection::notRunning},
      {OllamaAbsence::notInstalled, "Not found on this computer",
       "This page fills in once it is installed. Vorbel reads Ollama only for now. Other apps still show in memory "
       "and GPU.",
       false, std::nullopt},
  };
  for (const Case& c : cases) {
    auto in = inputs();
    in.absence = c.absence;
    const AIModelsPageModel page(in);
    EXPECT_EQ(page.runners[0].detail, c.detail);
    EXPECT_EQ(page.runners[0].body, c.body);
    EXPECT_EQ(page.runners[0].canOpen, c.canOpen);
    EXPECT_EQ(page.connection, c.connection);
  }
  auto in = inputs();
  in.absence = OllamaAbsence::appNotRunning;
  in.lastSeen = OllamaLastSeen{now - std::chrono::minutes(1), 1};
  EXPECT_EQ(AIModelsPageModel(in).runners[0].body,
            "Last seen today at 2:29\u202FPM, with 1 model loaded. Vorbel checks every 5 seconds.");
}

TEST(AIModelsPage, RunningWithNothingLoadedOffersInstalledModels) {
  auto in = inputs();
  // An answer with no models in it, which is not the same as std::nullopt: Ollama runs, it just
  // holds nothing.
  in.ollama = OllamaStats{};
  in.version = "0.5.1";
  in.installed = OllamaStats{{model("a", 4 * gib), model("b", 0)}};
  // The first braces hold the settings that were read, the second those that could not be read.
  // They give the 3 and the 2 in the count checked below.
  in.ollamaSettings = OllamaSettingsReading{{{OllamaSetting::keepAlive, "5m"}, {OllamaSetting::kvCacheType, "q8_0"},
                                             {OllamaSetting::contextLength, "8192"}},
                                            {OllamaSetting::modelsFolder, OllamaSetting::flashAttention}};
  const AIModelsPageModel page(in);
  EXPECT_EQ(page.runners[0].detail, "Version 0.5.1 \u00B7 port 11434");
  // Searching backwards from position 0 can only match at the very start, so this tests for the
  // prefix and leaves the rest of the summary open.
  EXPECT_EQ(page.runners[0].summary.rfind("No models loaded \u00B7 ", 0), 0u);
  ASSERT_TRUE(page.runners[0].step);
  EXPECT_EQ(std::get<AIModelsPageModel::RunStep>(*page.runners[0].step).command, "ollama run <name>");
  EXPECT_TRUE(page.noneLoaded && page.showsInstalled);
  EXPECT_EQ(page.modelsTitle, "Installed models");
  ASSERT_EQ(page.installed.size(), 2u);
  EXPECT_TRUE(page.installed[0].verdict);
  // A size of 0 means unknown, so the second model is listed but not judged.
  EXPECT_FALSE(page.installed[1].verdict);
  EXPECT_EQ(page.ollamaSettingsCount, "3 of 7 set, 2 can't be read");
  EXPECT_EQ(page.warnShareSubtitle, "of GPU memory, 38 GB of 48 GB");
  EXPECT_EQ(page.fitExample->lead, "With these numbers, no models are loaded now.");
}

TEST(AIModelsPage, UsageBarMeasuresTheGPULimitElseTheTotalMemory) {
  struct Case {
    const char* what;
    std::optional<std::uint64_t> limit;
    std::optional<MemoryStats> memory;
    std::vector<double> segments;
  };
  // A segment is the model's size over the scale: 12 of 48 GB is 0.25 and 12 of 64 GB is 0.1875.
  // With 16 GB in all, the first takes 0.75, and the second's 0.375 is cut to the 0.25 that is
  // left. Without a scale the segments are 0, but there is still one for each model. The fractions
  // are exact in binary, so the vectors can be compared as they are.
  const Case cases[] = {
      {"the GPU limit", 48 * gib, memory(64 * gib, 8 * gib), {0.25, 0.125}},
      {"no GPU limit: the total memory", std::nullopt, memory(64 * gib, 8 * gib), {0.1875, 0.09375}},
      {"a GPU limit of 0 counts as none", 0, memory(64 * gib, 8 * gib), {0.1875, 0.09375}},
      {"the segments never sum past 1", std::nullopt, memory(16 * gib, 8 * gib), {0.75, 0.25}},
      {"no scale at all", std::nullopt, std::nullopt, {0, 0}},
  };
  for (const Case& c : cases) {
    auto in = inputs();
    in.gpuWorkingSetBytes = c.limit;
    in.memory = c.memory;
    in.ollama = OllamaStats{{model("a", 12 * gib), model("b", 6 * gib)}};
    const AIModelsPageModel page(in);
    const auto& usage = page.runners.at(0).usage;
    ASSERT_TRUE(usage) << c.what;
    EXPECT_EQ(usage->segments, c.segments) << c.what;
  }
}

// The runner's header and usage line: without a GPU limit the header counts everything the
// models hold, wherever they run; sums of absurd sizes stop at the largest count.
TEST(AIModelsPage, SummaryCountsWhatTheModelsHold) {
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    const char* what;
    std::optional<std::uint64_t> limit;
    std::vector<OllamaModel> models;
    std::string summary;
    std::string used;
  };
  // With a limit the header counts only the bytes on the GPU, 8 of the 12 GB, because it sets them
  // against GPU memory. In the third case a sum that wrapped would come to 1,499,999,999,999 bytes
  // instead of the largest count. In the last, each side holds one model and only the header adds
  // the two.
  const Case cases[] = {
      {"on the CPU", std::nullopt, {model("a", 8 * gib, 0)}, "1 model loaded \u00B7 8.0 GB",
       "0 GB on the GPU \u00B7 8.0 GB on the CPU"},
      {"on the GPU with a limit", 48 * gib, {model("a", 8 * gib), model("b", 4 * gib, 0)},
       "2 models loaded \u00B7 8.0 GB of 48 GB GPU memory", "8.0 GB on the GPU \u00B7 4.0 GB on the CPU"},
      {"sizes past 2^64", std::nullopt, {model("a", most), model("b", 1'500'000'000'000)},
       "2 models loaded \u00B7 " + StatFormat::memory(most), StatFormat::memory(most) + " on the GPU"},
      {"split sizes past 2^64", std::nullopt, {model("a", most, 0), model("b", most)},
       "2 models loaded \u00B7 " + StatFormat::memory(most),
       StatFormat::memory(most) + " on the GPU \u00B7 " + StatFormat::memory(most) + " on the CPU"},
  };
  for (const Case& c : cases) {
    auto in = inputs();
    in.gpuWorkingSetBytes = c.limit;
    in.ollama = OllamaStats{c.models};
    const AIModelsPageModel page(in);
    EXPECT_EQ(page.runners.at(0).summary, c.summary) << c.what;
    EXPECT_EQ(page.runners.at(0).usage->used, c.used) << c.what;
  }
}

TEST(AIModelsPage, PressureWarningNamesTheLargestLoadedModel) {
  auto in = inputs();
  in.memory = memory(64 * gib, 50 * gib, MemoryPressureLevel::warn);
  // The larger model comes second, so the warning has to compare sizes and can't just name the
  // first.
  in.ollama = OllamaStats{{model("small", 2 * gib), model("big one", 9 * gib)}};
  in.installed = OllamaStats{{model("big one", 9 * gib), model("other", gib)}};
  const AIModelsPageModel page(in);
  EXPECT_EQ(page.runners[0].warning,
            "Memory pressure is warm with 2 models loaded. The system may compress memory or swap, so replies slow down. "
            "To free memory, unload the largest with ollama stop 'big one'.");
  EXPECT_EQ(page.runners[0].pressure->free, "14 GB free with both loaded");
  // The loaded model is left out of the installed list, and ids are given to what remains, so
  // "other" gets 0 and not 1.
  ASSERT_EQ(page.installed.size(), 1u);
  EXPECT_EQ(page.installed[0].id, 0);
  EXPECT_EQ(page.scaleNote, "Bars share one scale: this computer's 64 GB. The tick marks the 48 GB GPU limit.");
  // The same 50 GB used at normal pressure gives no warning: the level decides, not the amount.
  in.memory = memory(64 * gib, 50 * gib);
  EXPECT_EQ(AIModelsPageModel(in).runners[0].warning, std::nullopt);
}

}  // namespace
}  // namespace vorbel
