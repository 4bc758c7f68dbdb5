/*
 * Drives a speed test from request to result with a scripted transport, a fake sampler and a
 * hand-moved clock, so no time really passes. The Harness joins them and records waits and
 * progress events; tests script the replies first, run once, then look at the calls, events and
 * result. The scripts are consumed in order and their last entry repeats, which is why a short
 * list can serve a long run. Together the tests pin the order of requests, which failures end the
 * test and which cost a single run, and that a started sampler is stopped on success, failure and
 * cancellation.
 */
#include "SpeedTestEngine/SpeedTest.h"

#include <gtest/gtest.h>

#include "SpeedTestEngine/SpeedTestPrompts.h"
#include "SpeedTestFakes.h"

namespace vorbel {
namespace {

using namespace vorbel::testing;
using Kind = SpeedTestError::Kind;
using ProgressKind = SpeedTestProgress::Kind;

// One test's collaborators, every one under the test's hand.
struct Harness {
  // Must stay ahead of transport, whose initializer uses it: members are initialized in the order
  // of their declaration.
  ManualClock clock;
  FakeTransport transport{clock};
  FakeSampler sampler;
  std::vector<Duration> sleeps;
  std::vector<SpeedTestProgress> events;

  Expected<SpeedTestResult, SpeedTestFailure> run(SpeedTest::Request request = quickRequest(),
                                                  std::stop_token stop = {}) {
    SpeedTest test(
        transport, sampler, clock.clock(),
        [this](Duration wait, std::stop_token) {
          sleeps.push_back(wait);
          // Waiting moves the same clock that the test and the transport use, so polling costs
          // test time but no real time.
          clock.advanceMs(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()));
          return true;
        },
        [] { return WallTime(std::chrono::milliseconds(1'795'000'000'000)); });
    return test.run(request, [this](const SpeedTestProgress& event) { events.push_back(event); }, stop);
  }

  std::vector<ProgressKind> kinds() const {
    std::vector<ProgressKind> result;
    for (const auto& event : events) result.push_back(event.kind);
    return result;
  }
};

// Returns the SpeedTestError of a failed run. A success or a cancellation is recorded as a test
// failure and yields a default error, so the caller can still compare without reading a value that
// is not there.
SpeedTestError errorOf(const Expected<SpeedTestResult, SpeedTestFailure>& outcome) {
  EXPECT_FALSE(outcome);
  if (outcome) return {};
  const auto* error = std::get_if<SpeedTestError>(&outcome.error());
  EXPECT_NE(error, nullptr);
  return error ? *error : SpeedTestError{};
}

TEST(SpeedTestRun, AQuickTestAsksInOrderAndAssemblesTheResult) {
  Harness h;
  // Delivers one sample per stream, so the warm-up and the three measured runs leave four in the
  // trace.
  h.transport.onStream = [&] { h.sampler.deliver(snapshotWith(16, 150)); };
  const auto result = h.run();
  ASSERT_TRUE(result);

  // The running models are read three times: before the warm-up to see whether the model must be
  // unloaded, after it to confirm what was loaded, and once more at the end. The first read finds
  // nothing to unload here, so no unload request appears.
  const std::vector<std::string> order{"GET /api/version", "GET /api/tags", "POST /api/show {\"model\":\"llama3.2:3b\"}",
                                       "GET /api/ps", "STREAM /api/generate", "GET /api/ps",
                                       "STREAM /api/generate", "STREAM /api/generate", "STREAM /api/generate",
                                       "GET /api/ps"};
  EXPECT_EQ(h.transport.calls, order);
  EXPECT_EQ(h.kinds(), (std::vector{ProgressKind::warmingUp, ProgressKind::measuredRun, ProgressKind::measuredRun,
                                    ProgressKind::measuredRun}));
  // Event 0 is the warm-up, so event 2 is the second measured run, numbered from one.
  EXPECT_EQ(h.events[2].number, 2);
  EXPECT_EQ(h.events[2].count, 3);
  EXPECT_FALSE(h.events[1].run->tokensPerJoule) << "progress runs have no machine summary yet";
  EXPECT_EQ(h.sampler.starts, 1);
  EXPECT_EQ(h.sampler.stops, 1);

  EXPECT_EQ(result->formatVersion, 1);
  // The identity keeps twelve characters of the digest, not the whole of it.
  EXPECT_EQ(result->identity.modelDigest, "aaaaaaaaaaaa");
  EXPECT_EQ(result->identity.ollamaVersion, "0.12.3");
  EXPECT_EQ(result->identity.quantization, "Q4_K_M");
  EXPECT_EQ(result->identity.thinking, ThinkingSetting::notOffered);
  EXPECT_EQ(result->identity.tool, "Vorbel");
  EXPECT_EQ(result->identity.weightBytes, 4'550'000'000u);
  ASSERT_EQ(result->runs.size(), 3u);
  EXPECT_EQ(result->runs[2].promptID, "vorbel-speed-v1/measured-3");
  EXPECT_EQ(result->warmUp.role, SpeedTestRun::Role::warmUp);
  EXPECT_TRUE(result->warmUp.isValid);
  ASSERT_TRUE(result->headline);
  // 256 output tokens in 4 s make 64 tokens per second.
  EXPECT_EQ(result->headline->decodeTokensPerSecond, 64);
  EXPECT_EQ(result->headline->loadSeconds, 1.5);
  // Each run saw one sample at 16 W: 256 tokens over 4 s at 16 W.
  ASSERT_TRUE(result->runs[0].machine);
  // 16 W for 4 s is 64 J, and 256 tokens / 64 J gives 4.
  EXPECT_EQ(result->runs[0].tokensPerJoule, 4);
  EXPECT_EQ(result->trace.samples.size(), 4u);
  EXPECT_DOUBLE_EQ(result->bandwidth.limitTokensPerSecond.value_or(0), 75);
  EXPECT_EQ(result->verdict.status, SpeedTestVerdict::Status::clean);
  EXPECT_EQ(result->trace.endMs, 20'000u);
}

TEST(SpeedTestRun, GenerationBodiesCarryTheSpecAndTheThinkSetting) {
  Harness h;
  // A card that lists thinking makes the request carry think as false; the plain harness below
  // shows that the key is left out when the model does not offer it.
  h.transport.show = R"({"capabilities":["completion","thinking"]})";
  ASSERT_TRUE(h.run());
  const auto warmUp = nlohmann::json::parse(h.transport.generateBodies[0]);
  EXPECT_EQ(warmUp["think"], false);
  EXPECT_EQ(warmUp["stream"], true);
  EXPECT_EQ(warmUp["prompt"], std::string(SpeedTestPrompts::warmUp().text));
  // The whole options object is compared, so an added or missing option fails too. The warm-up
  // asks for 32 tokens and a measured run for 256, as the next check shows.
  EXPECT_EQ(warmUp["options"], (nlohmann::json{{"num_ctx", 4096}, {"num_predict", 32}, {"temperature", 0.0},
                                               {"seed", 20261129}}));
  EXPECT_EQ(nlohmann::json::parse(h.transport.generateBodies[1])["options"]["num_predict"], 256);

  Harness plain;
  ASSERT_TRUE(plain.run());
  EXPECT_FALSE(nlohmann::json::parse(plain.transport.generateBodies[0]).contains("think"));
}

TEST(SpeedTestRun, ALoadedModelIsUnloadedFirstAndPolledUntilGone) {
  Harness h;
  const std::string loaded = modelsBody({modelEntry(kModel), modelEntry("other:1b", std::string(64, 'b'))});
  const std::string other = modelsBody({modelEntry("other:1b", std::string(64, 'b'))});
  // Read 1 finds the model and triggers the unload. Reads 2 and 3 still see it, each followed by a
  // wait, and read 4 shows it gone, hence two waits. Read 5 follows the warm-up and must list the
  // model again; it repeats for the final read.
  h.transport.running = {loaded, loaded, loaded, other, loaded};
  const auto result = h.run();
  ASSERT_TRUE(result);
  EXPECT_EQ(h.kinds().front(), ProgressKind::unloading);
  // The unload is a generate request without a prompt and with keep_alive 0. It is counted once
  // because polling must not send it again.
  EXPECT_EQ(h.transport.count("POST /api/generate {\"keep_alive\":0,\"model\":\"llama3.2:3b\"}"), 1u);
  EXPECT_EQ(h.sleeps, std::vector<Duration>(2, std::chrono::milliseconds(500)));
  // The tested model is itself in the list but is not counted; other:1b is the one.
  EXPECT_EQ(result->identity.otherModelsLoaded, 1);
  EXPECT_EQ(result->verdict.reasons.front().flag, SpeedTestFlag::otherModelLoaded);
}

TEST(SpeedTestRun, AModelThatNeverUnloadsEndsAfterSixtyReads) {
  Harness h;
  h.transport.running = {modelsBody({modelEntry(kModel)})};
  EXPECT_EQ(errorOf(h.run()).kind, Kind::unloadTimedOut);
  // One read finds the model loaded, then sixty polls follow with a wait of 500 ms after each,
  // about 30 s in all. The sampler starts later than this step, so it has not been started.
  EXPECT_EQ(h.transport.count("GET /api/ps"), 61u);
  EXPECT_EQ(h.sleeps.size(), 60u);
  EXPECT_EQ(h.sampler.starts, 0);
}

TEST(SpeedTestRun, ChecksBeforeTheWarmUpFailWithTheirErrors) {
  struct Case {
    const char* name;
    std::function<void(FakeTransport&)> setUp;
    SpeedTestError error;
  };
  // A digest that is present but malformed, such as "short", is refused like an unreadable reply.
  // The name llama3.2 without its tag does not count as the requested model.
  const std::vector<Case> cases{
      {"no version", [](FakeTransport& t) { t.version = R"({"v":1})"; }, SpeedTestError::badReply(OllamaRoute::version)},
      {"not installed", [](FakeTransport& t) { t.tags = modelsBody({modelEntry("llama3.2")}); },
       SpeedTestError::of(Kind::modelNotInstalled)},
      {"remote entry", [](FakeTransport& t) { t.tags = modelsBody({modelEntry(kModel, kDigest, R"(,"remote_host":"x")")}); },
       SpeedTestError::of(Kind::cloudModel)},
      {"no digest", [](FakeTransport& t) { t.tags = modelsBody({modelEntry(kModel, "short")}); },
       SpeedTestError::badReply(OllamaRoute::tags)},
      {"embedding model", [](FakeTransport& t) { t.show = R"({"capabilities":["embedding"]})"; },
       SpeedTestError::of(Kind::notTextModel)},
      {"show not JSON", [](FakeTransport& t) { t.show = "<html>"; }, SpeedTestError::badReply(OllamaRoute::show)},
      {"ps unreadable", [](FakeTransport& t) { t.running = {"[]"}; }, SpeedTestError::badReply(OllamaRoute::running)},
      {"server status", [](FakeTransport& t) { t.failures[OllamaRoute::tags] = OllamaServerError::status(500, "boom"); },
       SpeedTestError::serverFailed(OllamaServerError::status(500, "boom"))},
  };
  for (const Case& c : cases) {
    Harness h;
    c.setUp(h.transport);
    EXPECT_EQ(errorOf(h.run()), c.error) << c.name;
    // These checks come before both sampling and generation, so a failure here must leave neither
    // behind.
    EXPECT_EQ(h.transport.count("STREAM"), 0u) << c.name;
    EXPECT_EQ(h.sampler.starts, 0) << c.name;
  }
}

TEST(SpeedTestRun, CloudNamesAreRefusedBeforeAnyRequest) {
  // Both endings, -cloud and :cloud, are recognized from the name alone, before even the version
  // is asked for.
  for (const std::string name : {"gpt-oss:120b-cloud", "deepseek:cloud"}) {
    Harness h;
    auto request = quickRequest();
    request.model = name;
    EXPECT_EQ(errorOf(h.run(request)).kind, Kind::cloudModel) << name;
    EXPECT_TRUE(h.transport.calls.empty()) << name;
  }
  Harness h;
  auto request = quickRequest();
  // The upper-case ending gets past the name check, so the request goes on to the tags list, which
  // does not hold this model.
  request.model = "cloudy:CLOUD";
  EXPECT_EQ(errorOf(h.run(request)).kind, Kind::modelNotInstalled) << "the suffix test is exact";
}

TEST(SpeedTestRun, WarmUpAndLoadedModelFailuresStopTheSampler) {
  struct Case {
    const char* name;
    std::function<void(FakeTransport&)> setUp;
    SpeedTestError error;
  };
  const std::string otherDigest = modelsBody({modelEntry(kModel, std::string(64, 'c'))});
  // Sampling begins before the warm-up, so from here on each failure has to stop it. An error line
  // is fatal in the warm-up, although in a measured run it costs just that run. The digest case
  // lists no model at first, since otherwise the test would begin by unloading it.
  const std::vector<Case> cases{
      {"no done line", [](FakeTransport& t) { t.streams = {{{generation(32)[0]}}}; },
       SpeedTestError::warmUpFailed("The reply ended before Ollama finished.")},
      {"error line", [](FakeTransport& t) { t.streams = {{{R"({"error":"out of memory"})"}}}; },
       SpeedTestError::warmUpFailed("Ollama reported an error during the run.")},
      {"not loaded", [](FakeTransport& t) { t.running = {modelsBody({})}; }, SpeedTestError::of(Kind::modelNotLoaded)},
      {"changed digest", [&](FakeTransport& t) { t.running = {modelsBody({}), otherDigest}; },
       SpeedTestError::of(Kind::modelChanged)},
      {"unreadable line", [](FakeTransport& t) { t.streams = {{{R"({"model":"llama3.2:3b"})"}}}; },
       SpeedTestError::badReply(OllamaRoute::generate)},
      {"stream broke", [](FakeTransport& t) { t.streams = {{{}, OllamaServerError::of(OllamaServerError::Kind::tooLarge)}}; },
       SpeedTestError::serverFailed(OllamaServerError::of(OllamaServerError::Kind::tooLarge))},
  };
  for (const Case& c : cases) {
    Harness h;
    c.setUp(h.transport);
    EXPECT_EQ(errorOf(h.run()), c.error) << c.name;
    EXPECT_EQ(h.sampler.starts, 1) << c.name;
    EXPECT_EQ(h.sampler.stops, 1) << c.name;
  }
  Harness withoutDigest;
  // The digest is compared only if the running entry has one. This is more lenient than the tags
  // list, where a missing digest is an error.
  withoutDigest.transport.running = {modelsBody({}), modelsBody({R"({"name":"llama3.2:3b","size":1})"})};
  EXPECT_TRUE(withoutDigest.run()) << "a loaded model without a digest passes";
}

TEST(SpeedTestRun, TheWarmUpNeedsNoMinimumOfOutputTokens) {
  Harness h;
  // 32 tokens would fail a measured run, which needs at least 128, but the warm-up is there to
  // load the model and passes.
  h.transport.streams = {{generation(32)}, {generation(256)}};
  const auto result = h.run();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->warmUp.isValid);
  EXPECT_EQ(result->warmUp.outputTokens, 32);
}

TEST(SpeedTestRun, OneSpareRunFollowsAnyInvalidMeasuredRun) {
  struct Case {
    std::vector<std::int64_t> outputs;  // warm-up, measured..., spare
    std::vector<ProgressKind> events;
    std::size_t runs;
  };
  using P = ProgressKind;
  // In the second row 97 tokens fall short of 128, so a spare run is added. The third row has
  // three short runs and still gets a single spare, which is itself invalid.
  const std::vector<Case> cases{
      {{32, 256, 256, 256}, {P::warmingUp, P::measuredRun, P::measuredRun, P::measuredRun}, 3},
      {{32, 256, 97, 256, 256}, {P::warmingUp, P::measuredRun, P::measuredRun, P::measuredRun, P::spareRun}, 4},
      {{32, 10, 10, 10, 10}, {P::warmingUp, P::measuredRun, P::measuredRun, P::measuredRun, P::spareRun}, 4},
  };
  for (const Case& c : cases) {
    Harness h;
    // Drops the default scripts so that the streams match the row's outputs one to one.
    h.transport.streams.clear();
    for (const std::int64_t output : c.outputs) h.transport.streams.push_back({generation(output)});
    const auto result = h.run();
    ASSERT_TRUE(result);
    EXPECT_EQ(h.kinds(), c.events);
    EXPECT_EQ(result->runs.size(), c.runs);
    EXPECT_EQ(result->runs.back().role, c.runs == 4 ? SpeedTestRun::Role::spare : SpeedTestRun::Role::measured);
  }
  Harness allBad;
  allBad.transport.streams = {{generation(32)}, {generation(10)}};
  // With no valid run the call still succeeds. The result then has no headline and a failed
  // verdict, and keeps each run's problem text for the reader.
  const auto failed = allBad.run();
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->headline);
  EXPECT_EQ(failed->verdict.status, SpeedTestVerdict::Status::failed);
  EXPECT_EQ(failed->runs[1].problem, "Stopped after 10 output tokens, under 128.");
}

TEST(SpeedTestRun, MeasuredRunCountsFollowTheSpec) {
  // Five requested runs are cut to three. Zero is accepted and gives a result without runs, and no
  // spare is added for it.
  for (const auto& [asked, made] : std::vector<std::pair<std::int64_t, std::size_t>>{{5, 3}, {0, 0}, {1, 1}}) {
    Harness h;
    auto request = quickRequest();
    request.spec.measuredRuns = asked;
    const auto result = h.run(request);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->runs.size(), made) << asked;
    // With fewer than two runs there must be no headline; for three this line demands nothing.
    EXPECT_FALSE(result->headline && made < 2) << asked;
  }
}

TEST(SpeedTestRun, AnErrorLineInAMeasuredRunKeepsTheRunAndGoesOn) {
  Harness h;
  // The error line falls on the first measured run. The repeated last script then serves two more
  // measured runs and the spare, so four runs hold three valid ones.
  h.transport.streams = {{generation(32)}, {{R"({"error":"busy"})"}}, {generation(256)}};
  const auto result = h.run();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->runs[0].problem, "Ollama reported an error during the run.");
  EXPECT_EQ(result->runs.size(), 4u);
  EXPECT_EQ(result->headline->validRuns, 3);
}

TEST(SpeedTestRun, SustainedModeCyclesPromptsForThreeMinutes) {
  Harness h;
  // The last number is how long a stream takes in milliseconds: 1 s for the warm-up, then 40 s for
  // each run.
  h.transport.streams = {{generation(32), {}, 1000}, {generation(256), {}, 40'000}};
  const auto result = h.run(quickRequest(SpeedTestMode::sustained));
  ASSERT_TRUE(result);
  // Runs end at 40, 80, 120, 160 and 200 s: the fifth starts before 180 s have passed.
  ASSERT_EQ(result->runs.size(), 5u);
  // There are three measured prompts, so the fourth run starts over with the first.
  EXPECT_EQ(result->runs[3].promptID, "vorbel-speed-v1/measured-1");
  EXPECT_EQ(h.events.back().kind, ProgressKind::sustainedRun);
  EXPECT_EQ(h.events.back().number, 5);
  // The warm-up's second is not included, and the last run is allowed to finish past the 180 s
  // mark.
  EXPECT_EQ(h.events.back().elapsedSeconds, 200);
  ASSERT_TRUE(result->sustained);
  EXPECT_EQ(result->sustained->points.size(), 5u);
  // The runs are scripted alike, so the speed does not change between them.
  EXPECT_EQ(result->sustained->changePercent, 0);
}

TEST(SpeedTestRun, SustainedModeStopsAfterThreeInvalidRunsInARow) {
  Harness h;
  // The count of invalid runs in a row goes 1, 0, 1, 2, 3 and the test stops there. Without the
  // reset by the second run it would have ended after the fourth.
  h.transport.streams = {{generation(32)}, {generation(10)}, {generation(256)}, {generation(10)},
                         {generation(10)}, {generation(10)}};
  const auto result = h.run(quickRequest(SpeedTestMode::sustained));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->runs.size(), 5u) << "a valid run resets the count";
  EXPECT_EQ(result->verdict.status, SpeedTestVerdict::Status::failed);
}

TEST(SpeedTestRun, CancellingEndsTheRunWithoutAResult) {
  Harness h;
  std::stop_source stop;
  h.transport.onStream = [&] {
    // The third stream is the second measured run, since the warm-up is the first. No further
    // stream may be opened after the stop.
    if (h.transport.count("STREAM") == 3) stop.request_stop();
  };
  const auto outcome = h.run(quickRequest(), stop.get_token());
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(std::holds_alternative<CancellationError>(outcome.error()));
  EXPECT_EQ(h.sampler.stops, 1);
  EXPECT_EQ(h.transport.count("STREAM"), 3u);

  Harness hanging;
  // An open stream without lines gives the test nothing to react to, so the stop request alone has
  // to end the wait.
  hanging.transport.holdStreamsOpen = true;
  hanging.transport.streams = {{{}}};  // nothing arrives until the stop
  std::stop_source later;
  hanging.transport.onStream = [&] { later.request_stop(); };
  const auto stopped = hanging.run(quickRequest(), later.get_token());
  ASSERT_FALSE(stopped);
  EXPECT_TRUE(std::holds_alternative<CancellationError>(stopped.error()));
}

TEST(SpeedTestRun, ListsOnlyLocalModels) {
  ManualClock clock;
  FakeTransport transport(clock);
  // Cloud entries are skipped without an error here, unlike when one is named for a test. The
  // remaining names keep the order of the reply.
  transport.tags = modelsBody({modelEntry("a:1b"), modelEntry("big:cloud", kDigest, R"(,"remote_model":"big")"),
                               modelEntry("b:2b")});
  EXPECT_EQ(SpeedTest::listModels(transport).value_or(std::vector<std::string>{}), (std::vector<std::string>{"a:1b", "b:2b"}));
  transport.tags = "nope";
  const auto failed = SpeedTest::listModels(transport);
  ASSERT_FALSE(failed);
  // An unreadable list is reported as an error, so it cannot be mistaken for having no models.
  // std::get throws if the failure is a cancellation instead.
  EXPECT_EQ(std::get<SpeedTestError>(failed.error()), SpeedTestError::badReply(OllamaRoute::tags));
}

}  // namespace
}  // namespace vorbel
