/*
 * Pins down how local model runners are recognised, described and reported. An executable name
 * maps to an optional runner kind, and kinds and statuses convert to raw text and back. A runner's
 * state compares by value, its memory included. The last tests follow a memory reading through
 * make, which decides whether it deserves a note, and then through words, which turns the note
 * into the sentence shown to the user.
 */
#include <gtest/gtest.h>

#include "ZidedezUzar/LocalAI/RunnerKind.h"
#include "ZidedezUzar/LocalAI/RunnerMemoryNote.h"
#include "ZidedezUzar/LocalAI/RunnerState.h"
#include "ZidedezUzar/LocalAI/RunnerStatus.h"

namespace vorbel {
namespace {

TEST(RunnerKindTest, RecognisesRunnersByExecutableName) {
  // Matching ignores letter case but takes the whole name, so a suffix, a trailing space or an
  // underscore in place of the hyphen gives no kind. Accepted spellings are specific: "lm-studio"
  // counts while "lmstudio" does not.
  const std::pair<const char*, std::optional<RunnerKind>> cases[] = {
      {"Ollama", RunnerKind::ollama},
      {"OLLAMA", RunnerKind::ollama},
      {"ollama-runner", std::nullopt},
      {"ollama ", std::nullopt},
      {"llama-server", RunnerKind::llamaServer},
      {"llama-server-2", std::nullopt},
      {"llama_server", std::nullopt},
      {"LM Studio Helper", RunnerKind::lmStudio},
      {"LMS", RunnerKind::lmStudio},
      {"llmster", RunnerKind::lmStudio},
      {"lm-studio", RunnerKind::lmStudio},
      {"lmstudio", std::nullopt},
      {"oMLX", RunnerKind::omlx},
      {"omlx-server", RunnerKind::omlx},
      {"MLX_VLM.server", RunnerKind::mlxVlm},
      {"mlx-vlm", RunnerKind::mlxVlm},
      {"mlx", std::nullopt},
      {"server", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, kind] : cases) {
    EXPECT_EQ(runnerKindForExecutable(name), kind) << name;
  }
}

TEST(RunnerKindTest, RawValuesRoundTripAndRejectOtherText) {
  for (RunnerKind kind : allCases<RunnerKind>()) {
    EXPECT_EQ(fromRawValue<RunnerKind>(rawValue(kind)), kind);
  }
  EXPECT_EQ(rawValue(RunnerKind::llamaServer), "llamaServer");
  EXPECT_EQ(fromRawValue<RunnerKind>("LlamaServer"), std::nullopt);
  // A status added to the enum changes this count, a reminder to extend the working phases checked
  // in the next test too.
  EXPECT_EQ(allCases<RunnerStatus>().size(), 7u);
  EXPECT_EQ(fromRawValue<RunnerStatus>("paused"), std::nullopt);
}

TEST(RunnerStatusTest, OnlyBusyPhasesAreWorking) {
  for (RunnerStatus status : allCases<RunnerStatus>()) {
    const bool working = status == RunnerStatus::busy ||
                         status == RunnerStatus::processingPrompt ||
                         status == RunnerStatus::generating;
    EXPECT_EQ(isWorking(status), working) << rawValue(status);
  }
}

TEST(RunnerStateTest, ComparesEveryField) {
  RunnerState a{RunnerKind::lmStudio, RunnerStatus::idle};
  RunnerState b = a;
  EXPECT_EQ(a, b);
  b.memory = RunnerMemory::cannotSee();
  EXPECT_NE(a, b);
  // Held memory with zero bytes still differs from memory that cannot be seen, so the two rows
  // stay unequal.
  a.memory = RunnerMemory::held({});
  EXPECT_NE(a, b);
}

RunnerMemory held(std::uint64_t gpuBytes, std::vector<std::uint64_t> fileBytes) {
  RunnerMemoryHeld memory{gpuBytes, {}};
  for (auto bytes : fileBytes) memory.files.push_back({"model.gguf", bytes});
  return RunnerMemory::held(memory);
}

TEST(RunnerMemoryNoteTest, NotesOnlyUnexplainedOrUnreadableMemory) {
  EXPECT_EQ(RunnerMemoryNote::make(std::nullopt, false), std::nullopt);
  EXPECT_EQ(RunnerMemoryNote::make(RunnerMemory::cannotSee(), true), RunnerMemoryNote::cannotSee());
  EXPECT_EQ(RunnerMemoryNote::make(held(600'000'000, {}), true), std::nullopt);
  // The GPU bytes and file sizes are summed before the threshold is applied: 300,000,000 +
  // 236,870,912 is exactly 2^29, which earns a note. One byte less, in the next check, earns none.
  EXPECT_EQ(RunnerMemoryNote::make(held(0, {300'000'000, 236'870'912}), false),
            RunnerMemoryNote::heldWithNothingListed(536'870'912));
  EXPECT_EQ(RunnerMemoryNote::make(held(0, {300'000'000, 236'870'911}), false), std::nullopt);
}

TEST(RunnerMemoryNoteTest, Words) {
  EXPECT_EQ(RunnerMemoryNote::heldWithNothingListed(536'870'912).words(),
            "Holds 0.5 GB with nothing listed");
  EXPECT_EQ(RunnerMemoryNote::make(held(1ull << 30, {}), false)->words(),
            "Holds 1.0 GB with nothing listed");
  // Sizes are divided by 2^30: 13,249,974,108 bytes is about 12.34, shown without a decimal,
  // whereas 0.5 and 1.0 keep one.
  EXPECT_EQ(RunnerMemoryNote::heldWithNothingListed(13'249'974'108).words(),
            "Holds 12 GB with nothing listed");
  EXPECT_EQ(RunnerMemoryNote::cannotSee().words(), "Vorbel can't see this runner's memory");
}

}  // namespace
}  // namespace vorbel
