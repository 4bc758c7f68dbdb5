// The small rules of runner monitoring: the GPU busy watch, the llama-server sleep rule, model
// names and model files.
#include <gtest/gtest.h>

#include "MachineSensors/Runners/LlamaServerSleepRule.h"
#include "MachineSensors/Runners/MappedRegions.h"
#include "MachineSensors/Runners/RunnerBusyWatch.h"
#include "MachineSensors/Runners/RunnerModelReaders.h"

namespace vorbel {
namespace {

using Status = RunnerStatus;

TEST(RunnerBusyWatchTests, TwoSamplesAtOrAboveFivePercentMakeBusy) {
  struct Case {
    const char* name;
    std::vector<std::optional<double>> shares;
    std::vector<Status> statuses;
  };
  const std::vector<Case> cases{
      {"spike then idle", {0.2, 0.2, 0.01, 0.2, 0.2}, {Status::unknown, Status::busy, Status::idle, Status::idle, Status::busy}},
      {"threshold counts", {0.05, 0.05}, {Status::unknown, Status::busy}},
      {"absent restarts the count", {0.9, std::nullopt, 0.9}, {Status::unknown, Status::unknown, Status::unknown}},
      {"below stays idle", {0.049, 0.0}, {Status::idle, Status::idle}},
  };
  for (const Case& c : cases) {
    // The watch carries its count from one update to the next, so each case needs its own.
    RunnerBusyWatch watch;
    std::vector<Status> statuses;
    for (const auto share : c.shares) statuses.push_back(watch.update(share));
    EXPECT_EQ(statuses, c.statuses) << c.name;
  }
}

TEST(LlamaServerSleepRuleTests, DecidesFromTheCommandLine) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool supervised;
    bool confirmed;  // the engine's default is sure never to sleep
    bool sleeps;
    bool asks;  // the confirmation is asked
  };
  // The two kinds of server lean opposite ways. An unsupervised server sleeps only when its
  // seconds are a positive number, so "abc" and "+-5" mean no sleep. A supervised engine counts as
  // sleeping unless it is shown not to: a single -1 shows it, while -1 given twice or "abc" does
  // not. With no seconds given, the confirmation is asked only when --offline is there and neither
  // a models folder nor a preset is.
  const std::vector<Case> cases{
      {"seconds given", {"llama-server", "--sleep-idle-seconds", "300"}, false, false, true, false},
      {"minus one", {"llama-server", "--sleep-idle-seconds", "-1"}, false, false, false, false},
      {"zero", {"llama-server", "--sleep-idle-seconds", "0"}, false, false, false, false},
      {"not a number", {"llama-server", "--sleep-idle-seconds", "abc"}, false, false, false, false},
      {"plus sign", {"llama-server", "--sleep-idle-seconds", "+5"}, false, false, true, false},
      {"two signs", {"llama-server", "--sleep-idle-seconds", "+-5"}, false, false, false, false},
      {"underscores and equals", {"llama-server", "--sleep_idle_seconds=60"}, false, false, true, false},
      {"none given", {"llama-server", "--port", "8080"}, false, false, false, false},
      {"engine, minus one", {"llama-server", "--sleep-idle-seconds", "-1"}, true, false, false, false},
      {"engine, minus one twice", {"llama-server", "--sleep-idle-seconds", "-1", "--sleep-idle-seconds", "-1"}, true, false, true, false},
      {"engine, not a number", {"llama-server", "--sleep-idle-seconds", "abc"}, true, false, true, false},
      {"engine, confirmed default", {"llama-server", "--model", "m", "--offline"}, true, true, false, true},
      {"engine, unconfirmed default", {"llama-server", "--model", "m", "--offline"}, true, false, true, true},
      {"engine, models folder", {"llama-server", "--model", "m", "--offline", "--models-dir", "x"}, true, true, true, false},
      {"engine, models folder spelt", {"llama-server", "--model", "m", "--offline", "--models_dir=x"}, true, true, true, false},
      {"engine, a preset", {"llama-server", "--model", "m", "--offline", "x-preset"}, true, true, true, false},
      {"engine, not offline", {"llama-server", "--model", "m"}, true, true, true, false},
  };
  for (const Case& c : cases) {
    int asked = 0;
    // The lambda stands in for the confirmation and counts its calls, so a rule that reaches the
    // right answer but asks needlessly still fails.
    const bool sleeps = llamaServerSleepsWhenIdle(c.arguments, c.supervised, [&] {
      ++asked;
      return c.confirmed;
    });
    EXPECT_EQ(sleeps, c.sleeps) << c.name;
    EXPECT_EQ(asked, c.asks ? 1 : 0) << c.name;
  }
}

TEST(CleanModelNameTests, KeepsAPrintableNameOrTheFilesName) {
  struct Case {
    std::optional<std::string> name;
    bool filePath;
    std::optional<std::string> cleaned;
  };
  // With filePath set, only the last path part is kept and a .gguf ending is cut in either case;
  // without it, slashes belong to the name, as in "qwen/qwen3-8b". A name with nothing left after
  // cleaning gives nullopt rather than an empty string, and 300 characters are cut to 200.
  const std::vector<Case> cases{
      {"/models/Qwen3-8B-Q4_K_M.GGUF", true, "Qwen3-8B-Q4_K_M"},
      {"mlx-community/Qwen2.5-VL-7B-Instruct-4bit", true, "Qwen2.5-VL-7B-Instruct-4bit"},
      {"qwen/qwen3-8b", false, "qwen/qwen3-8b"},
      {"models//", true, "models"},
      {"///", true, std::nullopt},
      {".gguf", true, std::nullopt},
      {"Qwen\u200b 3\x07", false, "Qwen 3"},  // format and control characters go
      {"\x01\x02", false, std::nullopt},
      {"", false, std::nullopt},
      {std::nullopt, false, std::nullopt},
      {std::string(300, 'a'), false, std::string(200, 'a')},
      {std::string(250, '\xe4') , false, std::nullopt},  // not UTF-8 at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cleanModelName(c.name, c.filePath), c.cleaned) << c.name.value_or("(none)").substr(0, 40);
  }
  // A readable start survives a broken tail: of these 250 bytes only the 150 x's remain, as a row
  // of \xc3 bytes never forms a UTF-8 character.
  EXPECT_EQ(cleanModelName(std::string(150, 'x') + std::string(100, '\xc3') , false)->size(), 150u);
}

TEST(ModelFileNameTests, CountsWeightsFilesAndOllamaBlobs) {
  struct Case {
    const char* path;
    std::optional<std::string> name;
  };
  // Unlike cleanModelName, the ending stays in the result. Only the last ending counts, so an
  // index.json beside the weights is no model file. A sha256- file has no ending to go by, so its
  // folder must be named exactly "blobs"; "Blobs", another folder or no folder at all gives
  // nullopt.
  const std::vector<Case> cases{
      {"/m/Qwen3-8B.GGUF", "Qwen3-8B.GGUF"},
      {"/m/model-00001-of-00002.safetensors", "model-00001-of-00002.safetensors"},
      {"/m/model.safetensors.index.json", std::nullopt},
      {"/m/tokenizer.json", std::nullopt},
      {"/home/me/.ollama/models/blobs/sha256-abc123", "sha256-abc123"},
      {"/home/me/.ollama/models/Blobs/sha256-abc123", std::nullopt},
      {"/home/me/cache/sha256-abc123", std::nullopt},
      {"sha256-abc123", std::nullopt},
      {"//", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(modelFileName(c.path), c.name) << c.path;
}

}  // namespace
}  // namespace vorbel
