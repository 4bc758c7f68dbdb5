// Whole speed tests against a fake Ollama inside the test binary: raw sockets on 127.0.0.1
// (never Ollama's own port), reached through the pinned local server client.
#include <gtest/gtest.h>
#include <unistd.h>

#include "MachineSensors/Ollama/OllamaLocalServer.h"
#include "Platform/Base/FakeClock.h"
#include "SpeedTestEngine/SpeedTest.h"
#include "SpeedTestFakes.h"
#include "Support/FakeOllama.h"
#include "Support/ThisProcessAsOllama.h"

namespace vorbel {
namespace {

using namespace vorbel::testing;
using Kind = SpeedTestError::Kind;
using ServerKind = OllamaServerError::Kind;

// Runs a whole speed test against the given fake through the real local server client. The client
// and the test read separate clocks, so a case can expire a connection without moving the test's
// own time. The wait callback counts its calls and returns true at once, advancing neither clock.
struct PeerRun {
  explicit PeerRun(FakeOllama& peer) : ollama(peer) {}

  FakeOllama& ollama;
  FakeClock connectionClock;
  ManualClock testClock;
  FakeSampler sampler;
  int sleeps = 0;

  Expected<SpeedTestResult, SpeedTestFailure> run(SpeedTest::Request request = quickRequest(), std::stop_token stop = {}) {
    // The fake listens inside the test binary, so the pinned process is this one: its own pid, the
    // fake's port and a matching process identity.
    const OllamaLocalServer server(::getpid(), ollama.port(), thisProcessAsOllama(), connectionClock);
    const SpeedTest test(server, sampler, testClock.clock(),
                         [this](Duration, std::stop_token) { return ++sleeps, true; },
                         [] { return WallTime(std::chrono::seconds(1'795'000'000)); });
    return test.run(request, {}, stop);
  }
};

// Runs a test that is expected to fail and returns its error. Comparing starts with stops covers
// both kinds of failure: before sampling begins (0 and 0) and after it (1 and 1).
SpeedTestFailure failureOf(FakeOllama& ollama, SpeedTest::Request request = quickRequest()) {
  PeerRun peer{ollama};
  auto outcome = peer.run(request);
  EXPECT_FALSE(outcome);
  EXPECT_EQ(peer.sampler.starts, peer.sampler.stops);
  // An unexpected success has already been recorded above. The cancellation stands in for the
  // error that a success does not have, and it matches none of the failures in the table below.
  return outcome ? SpeedTestFailure(CancellationError{}) : outcome.error();
}

SpeedTestFailure serverError(ServerKind kind) { return SpeedTestError::serverFailed(OllamaServerError::of(kind)); }

TEST(SpeedTestAgainstAPeer, AQuickTestRunsToTheEnd) {
  FakeOllama ollama;
  ollama.show = R"({"capabilities":["completion","thinking"],"details":{"runner":"ggml"}})";
  PeerRun peer{ollama};
  const auto result = peer.run();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->runs.size(), 3u);
  EXPECT_EQ(result->headline->validRuns, 3);
  EXPECT_EQ(result->identity.thinking, ThinkingSetting::off);
  EXPECT_EQ(result->identity.runner, "ggml");
  const auto requests = ollama.requests();
  // Finds the first generate request. Since the model card offers thinking, its body must switch
  // thinking off explicitly.
  const auto generate = std::find_if(requests.begin(), requests.end(),
                                     [](const std::string& r) { return r.starts_with("POST /api/generate"); });
  ASSERT_NE(generate, requests.end());
  EXPECT_NE(generate->find(R"("think":false)"), std::string::npos);
  EXPECT_NE(generate->find("Connection: close"), std::string::npos);
}

TEST(SpeedTestAgainstAPeer, BrokenRepliesEndTheTestWithTheirErrors) {
  const std::string model = R"("model":"llama3.2:3b")";
  // A valid but unfinished reply line without its newline, so that cases can choose whether to
  // terminate it.
  const std::string textLine = "{" + model + R"(,"response":"x","done":false})";
  struct Case {
    const char* name;
    std::function<void(FakeOllama&)> setUp;
    SpeedTestFailure failure;
  };
  // Some cases sit just past a limit: 65'537 characters are one more than 64 KiB. The changed
  // digest needs two running replies, an empty one first so that nothing has to be unloaded, then
  // the mismatch after the warm-up.
  const std::vector<Case> cases{
      {"500 with an error text",
       [](FakeOllama& o) { o.tagsReply = ScriptServer::Script{{"HTTP/1.0 500 Oops\r\n\r\n{\"error\":\"disk full\"}"}}; },
       SpeedTestError::serverFailed(OllamaServerError::status(500, "disk full"))},
      {"line over 64 KiB",
       [&](FakeOllama& o) { o.generations = {{{kHead, std::string(65'537, 'x') + "\n"}}}; },
       serverError(ServerKind::tooLarge)},
      {"text after the last newline",
       [&](FakeOllama& o) { o.generations = {{{kHead, textLine + "\n" + textLine}}}; }, serverError(ServerKind::badReply)},
      {"over 16 MiB in all",
       [&](FakeOllama& o) {
         // At 60'051 bytes with its newline, this line stays under the 64 KiB line limit, so the
         // limit on the whole stream has to be what trips.
         const std::string line = "{" + model + R"(,"response":")" + std::string(60'000, 'y') + R"(","done":false})" + "\n";
         // The loop ends once the body is past the limit, overshooting by at most one line. For 16
         // MiB that takes 280 lines.
         std::string body;
         while (body.size() <= OllamaLocalServer::maxStreamBytes) body += line;
         o.generations = {{{kHead, body}}};
       },
       serverError(ServerKind::tooLarge)},
      {"never unloads", [](FakeOllama& o) { o.running = {modelsBody({modelEntry(kModel)})}; },
       SpeedTestError::of(Kind::unloadTimedOut)},
      {"changed digest", [](FakeOllama& o) { o.running = {modelsBody({}), modelsBody({modelEntry(kModel, std::string(64, 'e'))})}; },
       SpeedTestError::of(Kind::modelChanged)},
      {"no done line", [&](FakeOllama& o) { o.generations = {{{kHead, textLine + "\n"}}}; },
       SpeedTestError::warmUpFailed("The reply ended before Ollama finished.")},
      {"cloud model",
       [](FakeOllama& o) { o.tags = modelsBody({modelEntry(kModel, kDigest, R"(,"remote_model":"x","remote_host":"h")")}); },
       SpeedTestError::of(Kind::cloudModel)},
      {"a line that is not JSON", [](FakeOllama& o) { o.generations = {{{kHead, "<html>\n"}}}; },
       SpeedTestError::badReply(OllamaRoute::generate)},
  };
  for (const Case& c : cases) {
    FakeOllama ollama;
    c.setUp(ollama);
    EXPECT_EQ(failureOf(ollama), c.failure) << c.name;
  }
}

TEST(SpeedTestAgainstAPeer, AnErrorLineCostsOnlyThatRun) {
  FakeOllama ollama;
  // The replies serve the warm-up, the first measured run and then the rest: the last one repeats
  // for two more measured runs and the spare, which gives three valid runs.
  ollama.generations = {{{kHead, lines(generation(32))}}, {{kHead, "{\"error\":\"model crashed\"}\n"}},
                        {{kHead, lines(generation(256))}}};
  PeerRun peer{ollama};
  const auto result = peer.run();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->runs[0].problem, "Ollama reported an error during the run.");
  EXPECT_EQ(result->runs.back().role, SpeedTestRun::Role::spare);
  EXPECT_EQ(result->headline->validRuns, 3);
}

TEST(SpeedTestAgainstAPeer, ASlowDripRunsIntoTheLimit) {
  FakeOllama ollama;
  PeerRun peer{ollama};
  // One unfinished line arrives, then the callback moves the connection's clock one second past
  // the generate timeout. The limit belongs to the server client, so the error is a server failure
  // and testClock stays untouched.
  ollama.generations = {{{kHead, lines({generation(32)[0]})}, true,
                         [&] { peer.connectionClock.advance(SpeedTest::generateTimeout + std::chrono::seconds(1)); }}};
  const auto outcome = peer.run();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), serverError(ServerKind::timedOut));
}

TEST(SpeedTestAgainstAPeer, CancellingEndsAHangingStreamAtOnce) {
  FakeOllama ollama;
  std::stop_source stop;
  // The stop is requested from the fake's callback, after the warm-up has begun streaming. The
  // sampler is running by then and must still be stopped once.
  ollama.generations = {{{kHead, lines({generation(32)[0]})}, true, [&] { stop.request_stop(); }}};
  PeerRun peer{ollama};
  const auto outcome = peer.run(quickRequest(), stop.get_token());
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(std::holds_alternative<CancellationError>(outcome.error()));
  EXPECT_EQ(peer.sampler.stops, 1);
}

}  // namespace
}  // namespace vorbel
