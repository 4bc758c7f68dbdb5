/*
 * Tests how usage is gathered and shared. DailySummary folds machine samples into coarse classes
 * for one calendar day, and Usage keeps that summary in the defaults store and hands it to the
 * analytics client when a sample from a later day arrives. UsageSharing decides from the token and
 * the arguments whether sharing is possible at all; beyond that, events go out only after
 * followSharing and while the setting is on. The Usage tests share a fixture with a temporary
 * store and a fake client, whose recorded calls and events are what they check.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "ModelFakes.h"
#include "MonitorModel/AppModel.h"
#include "MonitorModel/AppSettings.h"
#include "MonitorModel/Usage.h"
#include "MonitorModel/UsageSharing.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/Log.h"
#include "Platform/Base/Rfc3339.h"
#include "Platform/Base/TempFolder.h"

namespace vorbel {
namespace {

using namespace testing;
using Json = nlohmann::json;

constexpr std::uint64_t GiB = 1ull << 30;

WallTime time(std::string_view text) { return *Rfc3339::parseWholeSeconds(text); }

// Builds a sample at time 0. The default of 36 GiB falls in the class up to 64, so a test that
// names no memory still gets a definite class.
MetricsSnapshot withModels(std::vector<OllamaModel> ollama, std::vector<RunnerState> runners = {},
                           std::uint64_t memory = 36 * GiB) {
  MetricsSnapshot snapshot = snapshotAt(0);
  // An empty list leaves the Ollama stats unset rather than empty, so such a sample does not count
  // Ollama among the runners.
  if (!ollama.empty()) snapshot.ollama = OllamaStats{std::move(ollama)};
  snapshot.runners = std::move(runners);
  snapshot.memory = memoryAt(MemoryPressureLevel::normal);
  snapshot.memory->totalBytes = memory;
  return snapshot;
}

// Memory bounds are binary and allow half a GiB over the nominal size: 16.5 GiB still counts as
// 16, and one byte over 128.5 GiB is over 128. Model sizes are decimal, and a bound belongs to the
// class above it, so exactly 4,000,000,000 bytes starts the class from 4 to 8. GPU shares follow
// the same rule at 50 and 80, but 100 stays in the class below and only more than 100 is over.
TEST(DailySummary, ClassesSizesWithTheirOwnBounds) {
  EXPECT_EQ(memoryBucket(17'716'740'096), MemoryBucket::upTo16);  // 16.5 GiB
  EXPECT_EQ(memoryBucket(18 * GiB), MemoryBucket::upTo32);
  EXPECT_EQ(memoryBucket(64 * GiB + GiB / 2), MemoryBucket::upTo64);
  EXPECT_EQ(memoryBucket(128 * GiB + GiB / 2 + 1), MemoryBucket::over128);
  EXPECT_EQ(modelSizeBucket(3'999'999'999), ModelSizeBucket::under4);
  EXPECT_EQ(modelSizeBucket(4'000'000'000), ModelSizeBucket::from4to8);
  EXPECT_EQ(modelSizeBucket(64'000'000'000), ModelSizeBucket::over64);
  EXPECT_EQ(gpuShareBucket(49.99), GPUShareBucket::under50);
  EXPECT_EQ(gpuShareBucket(50), GPUShareBucket::from50to80);
  EXPECT_EQ(gpuShareBucket(80), GPUShareBucket::from80to100);
  EXPECT_EQ(gpuShareBucket(100), GPUShareBucket::from80to100);
  EXPECT_EQ(gpuShareBucket(100.000001), GPUShareBucket::over100);
}

// A family is M, one or two digits and at most one of the suffixes seen here after a single space.
// The whole name must match: a trailing space, a missing space, a lower-case m or a third digit
// all give other.
TEST(DailySummary, KeepsOnlyTheChipFamily) {
  const std::pair<std::string, std::string> cases[] = {
      {"M3", "M3"},          {"M4 Pro", "M4 Pro"},      {"M10 Ultra", "M10 Ultra"},
      {"M2 Max", "M2 Max"},  {"Apple Silicon", "other"}, {"m3", "other"},
      {"M3 Max ", "other"},  {"M123", "other"},          {"M", "other"},
      {"M4Pro", "other"},    {"M4 Pro Max", "other"},    {"", "other"},
  };
  for (const auto& [name, family] : cases) EXPECT_EQ(DailySummary::chipFamily(name), family) << name;
}

// The same model name appears under Ollama with 5 GB and under LM Studio with 6 GB. It counts as
// one model of 6 GB, which is exactly 100% of the 6 GB limit. Adding the two would give 11 GB,
// about 183%, and wrong classes for both size and share.
TEST(DailySummary, FoldsSamplesCountingAModelSeenTwiceOnceAtItsLargestSize) {
  DailySummary summary("2024-11-14");
  summary.record(withModels({model("qwen3:8b", 5'000'000'000)},
                            {runner(RunnerKind::lmStudio, RunnerStatus::idle,
                                    {model("qwen3:8b", 6'000'000'000)}),
                             runner(RunnerKind::llamaServer, RunnerStatus::sleeping)}),
                 "M4 Pro", 6'000'000'000);
  EXPECT_EQ(summary.chip, "M4 Pro");
  EXPECT_EQ(summary.memory, MemoryBucket::upTo64);
  // Ollama is counted because the sample has Ollama stats, and llama-server is counted although it
  // was sleeping with no model.
  EXPECT_EQ(summary.runners,
            (std::set<RunnerKind>{RunnerKind::ollama, RunnerKind::lmStudio, RunnerKind::llamaServer}));
  EXPECT_EQ(summary.mostModelsLoaded, 1);
  EXPECT_EQ(summary.largestModel, ModelSizeBucket::from4to8);
  EXPECT_EQ(summary.largestShareOfGPULimit, GPUShareBucket::from80to100);

  // The memory class follows the latest sample; model classes and counts only grow; a sample
  // without a chip keeps the chip.
  summary.record(withModels({model("a", 1'000'000'000), model("b", 1'000'000'000)}, {}, 8 * GiB),
                 std::nullopt, 6'000'000'000);
  EXPECT_EQ(summary.chip, "M4 Pro");
  EXPECT_EQ(summary.memory, MemoryBucket::upTo16);
  // Two different names raise the count to 2. Each model is only 1 GB, and even both together are
  // a third of the limit, so the size and share classes stay at their earlier highs.
  EXPECT_EQ(summary.mostModelsLoaded, 2);
  EXPECT_EQ(summary.largestModel, ModelSizeBucket::from4to8);
  EXPECT_EQ(summary.largestShareOfGPULimit, GPUShareBucket::from80to100);

  summary.record(withModels({model("big", 6'000'000'001)}), "Apple Silicon", 6'000'000'000);
  // A chip name that is present but not recognised replaces the family with other; only a missing
  // name leaves the old one.
  EXPECT_EQ(summary.chip, "other");
  // One byte more than the limit is enough to leave the class from 80 to 100.
  EXPECT_EQ(summary.largestShareOfGPULimit, GPUShareBucket::over100);
  // Without a GPU limit no share can be worked out, so the earlier share stays, while the size
  // class still rises with the 9 GB model.
  summary.record(withModels({model("big", 9'000'000'000)}), "M4 Pro", std::nullopt);
  EXPECT_EQ(summary.largestModel, ModelSizeBucket::from8to16);
  EXPECT_EQ(summary.largestShareOfGPULimit, GPUShareBucket::over100);

  // Runner kinds found without a runner state of their own are folded too.
  MetricsSnapshot seen = withModels({});
  seen.runnersSeen = {RunnerKind::omlx, RunnerKind::mlxVlm};
  summary.record(seen, "M4 Pro", std::nullopt);
  EXPECT_EQ(summary.runners, (std::set<RunnerKind>{RunnerKind::ollama, RunnerKind::lmStudio, RunnerKind::llamaServer,
                                                    RunnerKind::omlx, RunnerKind::mlxVlm}));
}

TEST(DailySummary, SendsItsPropertiesInSnakeCase) {
  DailySummary quiet("2024-11-14");
  // With no model seen, the size and share properties are left out altogether, while the runner
  // list and the count are still sent as empty and 0.
  quiet.record(withModels({}), "M3", std::nullopt);
  EXPECT_EQ(quiet.eventProperties(),
            Json({{"runners", Json::array()}, {"most_models_loaded", 0}, {"chip", "M3"},
                  {"memory", "33-64GB"}}));

  DailySummary busy("2024-11-14");
  busy.record(withModels({}, {runner(RunnerKind::omlx, RunnerStatus::busy, {model("m", 20e9)}),
                              runner(RunnerKind::lmStudio, RunnerStatus::idle)}),
              std::nullopt, 24e9);
  // No chip was given, so that property is missing. The 20 GB model against a limit of 24 GB is
  // about 83%. The runners come out in the order of the set, not in the order of the sample, which
  // had omlx first.
  EXPECT_EQ(busy.eventProperties(),
            Json({{"runners", {"lmStudio", "omlx"}},
                  {"most_models_loaded", 1},
                  {"memory", "33-64GB"},
                  {"largest_model", "16-32GB"},
                  {"largest_model_share_of_gpu_limit", "80-100%"}}));
}

TEST(DailySummary, IsStoredAndReadBackAndRefusesWhatItDoesNotKnow) {
  DailySummary summary("2024-11-14");
  summary.record(withModels({model("m", 5e9)}), "M4", 10e9);
  EXPECT_EQ(DailySummary::fromJson(summary.json()), summary);
  // The day, the runners and the count are enough for a summary; fields that are absent stay
  // unset.
  EXPECT_EQ(DailySummary::fromJson(R"({"day":"2024-11-14","runners":[],"mostModelsLoaded":3})"),
            [] {
              DailySummary expected("2024-11-14");
              expected.mostModelsLoaded = 3;
              return expected;
            }());
  // The first three texts each lack one required field, the next three hold a value that is not
  // known, and the rest are not a JSON object. The size 4-8 GB is refused for its space, since
  // classes are matched exactly. One bad field rejects the whole summary instead of being skipped.
  for (const char* bad : {
           R"({"runners":[],"mostModelsLoaded":0})",
           R"({"day":"2024-11-14","mostModelsLoaded":0})",
           R"({"day":"2024-11-14","runners":[]})",
           R"({"day":"2024-11-14","runners":["vllm"],"mostModelsLoaded":0})",
           R"({"day":"2024-11-14","runners":[],"mostModelsLoaded":0,"memory":"huge"})",
           R"({"day":"2024-11-14","runners":[],"mostModelsLoaded":0,"largestModel":"4-8 GB"})",
           "[]", "{", ""}) {
    EXPECT_FALSE(DailySummary::fromJson(bad)) << bad;
  }
}

TEST(DailySummary, DaysFollowTheLocalCalendar) {
  // New York is five hours behind, so this moment is 21:30 on the day before there.
  const WallTime lateUTC = time("2024-11-15T02:30:00Z");
  EXPECT_EQ(DailySummary::dayKey(lateUTC, "UTC"), "2024-11-15");
  EXPECT_EQ(DailySummary::dayKey(lateUTC, "America/New_York"), "2024-11-14");
}

// White space around the token is trimmed first. What is left must begin with phc_ in lower case
// and have something after it. A check argument turns sharing off even with a good token.
TEST(UsageSharing, NeedsAProjectKeyAndARunThatIsNotACheck) {
  const std::vector<std::string> plain{"/usr/bin/vorbel"};
  const std::vector<std::string> check{"/usr/bin/vorbel", "-dropdownSelfCheck"};
  const struct {
    std::optional<std::string> token;
    std::vector<std::string> arguments;
    bool expected;
  } cases[] = {
      {std::nullopt, plain, false},        {"", plain, false},
      {"phc_", plain, false},              {" phc_ \n", plain, false},
      {"phc_k3y", plain, true},            {"\tphc_k3y\n", plain, true},
      {"key_phc_k3y", plain, false},       {"PHC_k3y", plain, false},
      {"phc_k3y", check, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UsageSharing::isConfigured(c.token, c.arguments), c.expected)
        << c.token.value_or("(none)");
  }
}

class UsageTest : public ::testing::Test {
 protected:
  // Builds the service anew in place and destroys any earlier one, so a reference returned by a
  // previous call must not be used afterwards.
  Usage& make(std::optional<std::string> token = "phc_k3y",
              std::vector<std::string> arguments = {"/usr/bin/vorbel"}) {
    usage.emplace(settings, client, token, arguments, [] { return std::string("UTC"); });
    return *usage;
  }
  // Opens a second store on the same folder, so the result shows what was saved rather than what
  // the service or the first store holds in memory. It is empty both when no summary was saved and
  // when the saved text is refused.
  std::optional<DailySummary> stored() {
    DefaultsStore file("com.kelmora.vorbel", folder.path());
    const auto text = file.string(Usage::summaryKey);
    return text ? DailySummary::fromJson(*text) : std::nullopt;
  }
  void sample(Usage& service, const char* at, std::vector<OllamaModel> models = {}) {
    service.noteSample(withModels(std::move(models)), studio().chip, time(at));
  }

  // The service is declared last and so destroyed first, before the client, settings and store it
  // was built with.
  TempFolder folder;
  DefaultsStore defaults{"com.kelmora.vorbel", folder.path()};
  AppSettings settings{defaults, {}, "en_US"};
  FakeAnalyticsClient client;
  std::optional<Usage> usage;
};

TEST_F(UsageTest, SendsEventsOnlyOnceFollowingSharingThatIsConfiguredAndOn) {
  Usage& service = make();
  service.track(UsageEvent::dropdownOpened);
  EXPECT_TRUE(client.events.empty()) << "not following the setting yet";
  service.followSharing();
  // Following twice must neither set the client up again nor repeat app_opened.
  service.followSharing();
  EXPECT_EQ(client.setUps, 1);
  service.track(UsageEvent::dropdownOpened);
  // A daily summary is not sent by plain tracking, so it is missing from the names below; it goes
  // out with its properties when a later day's sample comes in.
  service.track(UsageEvent::dailySummary);
  EXPECT_EQ(client.names(), (std::vector<std::string>{"app_opened", "dropdown_opened"}));
  EXPECT_EQ(client.events[1].second, Json::object());

  // The service reacts to the setting by itself, with no further call from the test. The event
  // tracked while sharing is off is lost, not held back, and switching on again sends a new
  // app_opened without a second set-up.
  settings.setSharesUsage(false);
  service.track(UsageEvent::detailOpened);
  settings.setSharesUsage(true);
  service.track(UsageEvent::settingsOpened);
  EXPECT_EQ(client.names(), (std::vector<std::string>{"app_opened", "dropdown_opened",
                                                      "app_opened", "settings_opened"}));
  EXPECT_EQ(client.setUps, 1);
  // The client itself is told: turned off, it drops what it still holds.
  EXPECT_EQ(client.calls, (std::vector<std::string>{"setUp", "optIn", "app_opened", "dropdown_opened", "optOut",
                                                    "optIn", "app_opened", "settings_opened"}));
}

TEST_F(UsageTest, NothingIsSentOrGatheredInACheckRunOrWithoutAToken) {
  for (const auto& [token, arguments] :
       std::vector<std::pair<std::optional<std::string>, std::vector<std::string>>>{
           {std::nullopt, {"/usr/bin/vorbel"}},
           {"phc_k3y", {"/usr/bin/vorbel", "-exportScreenshots", "/tmp"}}}) {
    // The capture must exist before the service is made, because the message is logged during
    // construction.
    LogCapture log;
    Usage& service = make(token, arguments);
    EXPECT_TRUE(log.contains("usage", "Usage sharing is off for this build or run"));
    service.followSharing();
    service.track(UsageEvent::floatingPanelOpened);
    sample(service, "2024-11-14T10:00:00Z");
    EXPECT_TRUE(client.events.empty());
    EXPECT_EQ(client.setUps, 0);
    EXPECT_FALSE(stored());
  }
}

TEST_F(UsageTest, TheDaysSummaryIsStoredOnceForEqualSamplesAndSentOnTheNextDay) {
  Usage& service = make();
  service.followSharing();
  int writes = 0;
  // Counts real writes to the file and passes each one on, so that the store still works. It is
  // set after followSharing, so that only writes caused by samples are counted.
  defaults.setWriteCallForTesting([&writes](int fd, const void* data, std::size_t size) {
    ++writes;
    return ::write(fd, data, size);
  });
  sample(service, "2024-11-14T10:00:00Z", {model("m", 5e9)});
  // One second later with the same content the summary is unchanged, so it must not be written
  // again.
  sample(service, "2024-11-14T10:00:01Z", {model("m", 5e9)});
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(stored()->largestModel, ModelSizeBucket::from4to8);

  LogCapture log;
  // One second past midnight the day key differs from the stored summary's. The old summary is
  // sent first, and then a new one is started with this sample.
  sample(service, "2024-11-15T00:00:01Z");
  ASSERT_EQ(client.names().back(), "daily_summary");
  EXPECT_EQ(client.events.back().second["largest_model"], "4-8GB");
  EXPECT_TRUE(log.contains("usage", "Sent the usage summary for 2024-11-14"));
  EXPECT_EQ(service.summary()->day, "2024-11-15");
  // The sample that opened the new day had no models, and the count of the day before must not
  // carry over.
  EXPECT_EQ(service.summary()->mostModelsLoaded, 0);
  EXPECT_EQ(stored()->day, "2024-11-15");
}

TEST_F(UsageTest, ASummaryLeftByAnEarlierRunIsSentAtTheFirstSampleOfALaterDay) {
  DailySummary yesterday("2024-11-13");
  yesterday.mostModelsLoaded = 2;
  // Stands for a run that ended the day before: the summary is already in the store when the
  // service is made.
  defaults.set(Usage::summaryKey, yesterday.json());
  Usage& service = make();
  service.followSharing();
  sample(service, "2024-11-14T10:00:00Z");
  ASSERT_EQ(client.names(), (std::vector<std::string>{"app_opened", "daily_summary"}));
  EXPECT_EQ(client.events[1].second["most_models_loaded"], 2);
}

TEST_F(UsageTest, ASummaryTheClientDidNotTakeWaitsAndIsNotLoggedAsSent) {
  DailySummary yesterday("2024-11-13");
  defaults.set(Usage::summaryKey, yesterday.json());
  Usage& service = make();
  service.followSharing();
  // The client refuses only from here on, so app_opened has already been taken and only the
  // summary is affected.
  client.accepts = false;
  LogCapture log;
  sample(service, "2024-11-14T10:00:00Z");
  EXPECT_FALSE(log.contains("usage", "Sent the usage summary"));
  // Yesterday's summary must stay in the store as it was; starting today's over it would lose the
  // data that was not sent.
  EXPECT_EQ(stored(), yesterday);
  client.accepts = true;
  // The next sample tries again, with no separate timer or call needed.
  sample(service, "2024-11-14T10:00:01Z");
  EXPECT_EQ(client.names().back(), "daily_summary");
  EXPECT_TRUE(log.contains("usage", "Sent the usage summary for 2024-11-13"));
}

TEST_F(UsageTest, SwitchingSharingOffRemovesTheSummaryForGood) {
  Usage& service = make();
  service.followSharing();
  sample(service, "2024-11-14T10:00:00Z", {model("m", 5e9)});
  ASSERT_TRUE(stored());
  settings.setSharesUsage(false);
  // Switching off clears both copies, the stored one here and the one in memory below. If either
  // stayed, a later sample could save it again.
  EXPECT_FALSE(stored());
  EXPECT_FALSE(service.summary());
  sample(service, "2024-11-14T10:00:01Z", {model("m", 5e9)});
  EXPECT_FALSE(stored()) << "the next sample must not bring it back";
  EXPECT_FALSE(service.summary());
}

TEST_F(UsageTest, OnlyThisMachinesLiveReadingFromTheRealSourceIsFolded) {
  FakeClock clock{instantAt(0)};
  FakeWallClock wall{wallAt(0)};
  ManualExecutor executor;
  // Makes a started model whose one reading is live and has already been carried through the
  // executor. The clocks and the executor are declared before it because the model is built on
  // them.
  auto feed = [&](std::optional<std::string> historyName) {
    auto source = std::make_shared<FakeSource>(studio(), historyName);
    auto appModel = std::make_unique<AppModel>(
        AppModel::Sources{source}, [](const std::string&) { return std::nullopt; }, clock,
        executor, wall, [] { return std::string("UTC"); });
    appModel->start();
    source->send({MachineID::thisMac(), MachineStatus::live, withModels({model("m", 5e9)})});
    runPosted(executor);
    return appModel;
  };
  Usage& service = make();
  service.followSharing();
  // The model returned by feed is a temporary that lives until the call ends, so the service must
  // be done with it by then. The made-up machine goes first, as the store is still empty and a
  // summary could only have come from it.
  service.noteBoard(*feed("this-mac-mock"), wallAt(0));
  EXPECT_FALSE(stored()) << "a made-up machine";
  service.noteBoard(*feed(std::nullopt), wallAt(0));
  // The same reading from a source without a history name is folded in, chip included.
  EXPECT_EQ(stored()->chip, "M4 Pro");
}

}  // namespace
}  // namespace vorbel
