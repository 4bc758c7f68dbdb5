// Fingerprinting candidate ports: what each answer says, the order of routes, and probes of
// stand-in servers on loopback.
#include "MachineSensors/Runners/RunnerFingerprinter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Platform/Base/FakeClock.h"
#include "Support/LoopbackPeers.h"

namespace vorbel {
namespace {

using Route = RunnerFingerprinter::Route;
using Verdict = std::optional<RunnerVerdict>;
using testing::HttpFake;
using testing::ScriptServer;

// A hint moves its own route to the front and leaves the others in their default order. For mlxVlm
// that route is /health, which already leads, so its list equals the one without a hint.
TEST(RunnerFingerprinterTests, AsksTheHintsOwnRouteFirst) {
  const std::vector<std::pair<std::optional<RunnerKind>, std::vector<Route>>> cases{
      {std::nullopt, {Route::health, Route::omlxStatus, Route::lmStudioModels, Route::ollamaRoot}},
      {RunnerKind::ollama, {Route::ollamaRoot, Route::health, Route::omlxStatus, Route::lmStudioModels}},
      {RunnerKind::mlxVlm, {Route::health, Route::omlxStatus, Route::lmStudioModels, Route::ollamaRoot}},
      {RunnerKind::lmStudio, {Route::lmStudioModels, Route::health, Route::omlxStatus, Route::ollamaRoot}},
      {RunnerKind::omlx, {Route::omlxStatus, Route::health, Route::lmStudioModels, Route::ollamaRoot}},
  };
  for (const auto& [hint, routes] : cases) EXPECT_EQ(RunnerFingerprinter::routes(hint), routes);
}

// Feeds judge single answers without any server. An empty verdict means that this answer settles
// nothing, which is different from notRunner, the verdict on a whole probe.
TEST(RunnerFingerprinterTests, JudgesEachAnswer) {
  struct Case {
    const char* name;
    Route route;
    long status;
    std::string body;
    std::optional<RunnerKind> hint;
    Verdict verdict;
  };
  const auto runner = [](RunnerKind kind) { return Verdict(RunnerVerdict::runner(kind)); };
  // The rows come in near pairs that mark where each rule ends. A loaded_models member, even null,
  // turns a healthy llama-server into mlx-vlm. "Loading model" must match exactly, with case and
  // no full stop. Zero active_requests still counts, as the member's presence decides. An empty LM
  // Studio list counts only with the LM Studio hint, while one entry with loaded_instances is
  // enough without it. A 401 means locked only on the hinted runner's own route.
  const std::vector<Case> cases{
      {"llama health", Route::health, 200, R"({"status":"ok"})", std::nullopt, runner(RunnerKind::llamaServer)},
      {"mlx-vlm health wins", Route::health, 200, R"({"status":"ok","loaded_models":null})", std::nullopt, runner(RunnerKind::mlxVlm)},
      {"health not ok", Route::health, 200, R"({"status":"loading"})", std::nullopt, std::nullopt},
      {"health not an object", Route::health, 200, R"(["ok"])", std::nullopt, std::nullopt},
      {"loading model", Route::health, 503, R"({"error":{"message":"Loading model"}})", std::nullopt, runner(RunnerKind::llamaServer)},
      {"loading, full stop", Route::health, 503, R"({"error":{"message":"Loading model."}})", std::nullopt, std::nullopt},
      {"loading, case", Route::health, 503, R"({"error":{"message":"loading model"}})", std::nullopt, std::nullopt},
      {"loading, no error", Route::health, 503, R"({"message":"Loading model"})", std::nullopt, std::nullopt},
      {"omlx, zero requests", Route::omlxStatus, 200, R"({"active_requests":0})", std::nullopt, runner(RunnerKind::omlx)},
      {"omlx, no member", Route::omlxStatus, 200, R"({"requests":0})", std::nullopt, std::nullopt},
      {"lm studio, loaded", Route::lmStudioModels, 200, R"({"models":[1,{"loaded_instances":[]}]})", std::nullopt, runner(RunnerKind::lmStudio)},
      {"lm studio, empty, hinted", Route::lmStudioModels, 200, R"({"models":[]})", RunnerKind::lmStudio, runner(RunnerKind::lmStudio)},
      {"lm studio, empty, no hint", Route::lmStudioModels, 200, R"({"models":[]})", std::nullopt, std::nullopt},
      {"lm studio, no models", Route::lmStudioModels, 200, R"({"data":[]})", RunnerKind::lmStudio, std::nullopt},
      {"ollama", Route::ollamaRoot, 200, "Ollama is running", std::nullopt, runner(RunnerKind::ollama)},
      {"ollama, lower case", Route::ollamaRoot, 200, "ollama is running", std::nullopt, std::nullopt},
      {"ollama, too late", Route::ollamaRoot, 200, std::string(64, ' ') + "Ollama is running", std::nullopt, std::nullopt},
      {"locked on its own route", Route::lmStudioModels, 401, "", RunnerKind::lmStudio, RunnerVerdict::locked(RunnerKind::lmStudio)},
      {"refused elsewhere", Route::lmStudioModels, 403, "", RunnerKind::mlxVlm, std::nullopt},
      {"refused without hint", Route::health, 401, "", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunnerFingerprinter::judge(c.route, {c.status, c.body}, c.hint), c.verdict) << c.name;
  }
}

// Records the URLs asked and answers each with a scripted answer (or none).
struct ScriptedGet {
  // Keyed by path alone, so the same script serves any port and either loopback address.
  std::map<std::string, HttpAnswer> answers;
  std::vector<std::string> asked;
  // The returned function points back at this object, so the script has to stay in place for as
  // long as the fingerprinter uses it.
  LoopbackGet get() {
    return [this](const std::optional<std::string>& url, std::stop_token) -> std::optional<HttpAnswer> {
      // Recorded before the lookup, so requests that get no answer are counted as well.
      asked.push_back(*url);
      const auto found = answers.find(url->substr(url->find('/', 7)));
      // A path without a script gives no answer at all, as a silent port would. A 404 has to be
      // scripted, because it does count as an answer.
      return found == answers.end() ? std::nullopt : std::optional(found->second);
    };
  }
};

TEST(RunnerFingerprinterTests, StopsAtTheFirstDecidingRoute) {
  FakeClock clock;
  ScriptedGet script;
  script.answers["/health"] = {200, R"({"status":"ok"})"};
  RunnerFingerprinter fingerprinter{script.get(), &clock};
  // The hint only sets the order of routes. The body has no loaded_models, so the verdict is
  // llamaServer although mlxVlm was hinted.
  EXPECT_EQ(fingerprinter.fingerprint(8080, RunnerKind::mlxVlm, OllamaHost::ipv6), RunnerVerdict::runner(RunnerKind::llamaServer));
  // A single URL shows that the three remaining routes were skipped once /health had decided. The
  // IPv6 address needs its brackets, or its colons would run into the port.
  EXPECT_EQ(script.asked, (std::vector<std::string>{"http://[::1]:8080/health"}));

  // Answers that name nothing: notRunner; no answer at all: nothing.
  ScriptedGet nothing;
  // This is valid JSON from a live server, but "degraded" is not "ok" and there is no
  // loaded_models, so the probe has to go on.
  nothing.answers["/health"] = {200, R"({"status":"degraded"})"};
  nothing.answers["/api/status"] = {404, ""};
  nothing.answers["/api/v1/models"] = {404, ""};
  nothing.answers["/"] = {404, ""};
  EXPECT_EQ((RunnerFingerprinter{nothing.get(), &clock}.fingerprint(9000, std::nullopt, OllamaHost::ipv4)),
            RunnerVerdict::notRunner());
  ScriptedGet silent;
  // The difference from notRunner matters to the fingerprint poller, which leaves a notRunner port
  // alone for a minute but asks a port without a verdict again on every pass.
  EXPECT_EQ((RunnerFingerprinter{silent.get(), &clock}.fingerprint(9000, std::nullopt, OllamaHost::ipv4)), std::nullopt);
  // Silence on one route does not end the probe; all four are tried before it gives up.
  EXPECT_EQ(silent.asked.size(), 4u);
  ScriptedGet refusing;  // 401 everywhere without a hint
  // With no hint there is no route of its own on which a refusal could mean locked, so four
  // refusals only prove that something answered.
  for (const char* path : {"/health", "/api/status", "/api/v1/models", "/"}) refusing.answers[path] = {401, ""};
  EXPECT_EQ((RunnerFingerprinter{refusing.get(), &clock}.fingerprint(9000, std::nullopt, OllamaHost::ipv4)),
            RunnerVerdict::notRunner());
}

TEST(RunnerFingerprinterTests, NeverAsksARefusedPort) {
  FakeClock clock;
  // 8188 is a valid port that is refused all the same; the other three lie outside the range 1 to
  // 65535.
  for (const std::int64_t port : {8188LL, 0LL, -5LL, 70000LL}) {
    ScriptedGet script;
    EXPECT_EQ((RunnerFingerprinter{script.get(), &clock}.fingerprint(port, std::nullopt, OllamaHost::ipv4)), std::nullopt);
    // The empty verdict alone would prove little, since this script answers nothing anyway. The
    // empty list is what shows that no request was made.
    EXPECT_TRUE(script.asked.empty()) << port;
  }
}

// Runs the default fingerprinter over real HTTP. Paths that a case does not register get the
// server's 404, so oMLX without a hint is recognised only after /health has failed to decide.
TEST(RunnerFingerprinterTests, IdentifiesStandInServersOnLoopback) {
  struct Case {
    const char* name;
    std::map<std::string, std::pair<int, std::string>> routes;
    std::optional<RunnerKind> hint;
    Verdict verdict;
  };
  const std::vector<Case> cases{
      {"llama-server", {{"/health", {200, R"({"status":"ok"})"}}}, std::nullopt, RunnerVerdict::runner(RunnerKind::llamaServer)},
      {"LM Studio", {{"/api/v1/models", {200, R"({"models":[{"key":"q","loaded_instances":[{}]}]})"}}}, RunnerKind::lmStudio,
       RunnerVerdict::runner(RunnerKind::lmStudio)},
      {"oMLX", {{"/api/status", {200, R"({"active_requests":1,"models_loaded":1})"}}}, std::nullopt, RunnerVerdict::runner(RunnerKind::omlx)},
      {"mlx-vlm", {{"/health", {200, R"({"status":"healthy","loaded_models":["m"]})"}}}, std::nullopt, RunnerVerdict::runner(RunnerKind::mlxVlm)},
      // A Kobold-style server speaks neither dialect: it answers, but is no runner.
      {"kobold", {{"/api/v1/model", {200, R"({"result":"koboldcpp/m"})"}}, {"/", {200, "<html>KoboldAI</html>"}}}, std::nullopt,
       RunnerVerdict::notRunner()},
      {"locked LM Studio", {{"/api/v1/models", {401, R"({"error":"unauthorized"})"}}}, RunnerKind::lmStudio,
       RunnerVerdict::locked(RunnerKind::lmStudio)},
  };
  for (const Case& c : cases) {
    HttpFake fake;
    for (const auto& [path, answer] : c.routes) {
      // The handler keeps its own copy of the answer, as it runs later, when the request arrives.
      fake.server.Get(path, [answer](const httplib::Request&, httplib::Response& response) {
        response.status = answer.first;
        // Every body is sent as JSON, even the HTML page. This does not affect the verdict, which
        // judge draws from status and body.
        response.set_content(answer.second, "application/json");
      });
    }
    // The port is read only after the start, and the routes are registered before it so that the
    // first request already finds them.
    fake.start();
    EXPECT_EQ(RunnerFingerprinter().fingerprint(fake.port(), c.hint, OllamaHost::ipv4), c.verdict) << c.name;
  }
}

TEST(RunnerFingerprinterTests, ARunnerBusyLoadingIsGivenSecondsToAnswer) {
  FakeClock clock;
  ScriptedGet script;
  script.answers["/health"] = {200, R"({"status":"ok"})"};
  // Wraps the scripted answers so that each request takes 1.5 s on the fake clock before it is
  // answered. No real time passes.
  const LoopbackGet slow = [&clock, get = script.get()](const std::optional<std::string>& url, std::stop_token stop) {
    clock.advance(std::chrono::milliseconds(1500));
    return get(url, stop);
  };
  // An answer that arrives after 1.5 s must still be used. A limit shorter than that would lose a
  // runner that is slow because it is loading a model.
  EXPECT_EQ((RunnerFingerprinter{slow, &clock}.fingerprint(8080, std::nullopt, OllamaHost::ipv4)),
            RunnerVerdict::runner(RunnerKind::llamaServer));
}

TEST(RunnerFingerprinterTests, AHungPortCostsAtMostTheProbesLimit) {
  // The server takes connections and never answers.
  ScriptServer hung({.chunks = {}, .holdOpen = true});
  FakeClock clock;
  RunnerFingerprinter fingerprinter;
  // Only the clock is replaced. The requests go over real sockets, while their time limits run on
  // the fake clock and expire when the test moves it.
  fingerprinter.clock = &clock;
  // Starts with a value the probe should not produce, so the empty verdict at the end must have
  // been written by the probe.
  Verdict verdict = RunnerVerdict::notRunner();
  // Atomic because the test reads it while the probe is running. The verdict itself needs no such
  // care, as it is read only after the join.
  std::atomic<bool> done = false;
  std::thread probe([&] {
    verdict = fingerprinter.fingerprint(hung.port(), std::nullopt, OllamaHost::ipv4);
    done = true;
  });
  // Each route is asked only once the one before has run out of time; the second has only
  // what is left of the probe's limit, and no third one is asked.
  const std::vector<Duration> waits{fingerprinter.requestLimit, fingerprinter.probeLimit - fingerprinter.requestLimit};
  // The two waits add up to exactly probeLimit: the first request uses its full requestLimit and
  // the second gets the remainder.
  for (std::size_t route = 1; route <= waits.size(); ++route) {
    ASSERT_EQ(hung.requests(route).size(), route);
    // The clock may move only once the request is sleeping on its limit. If it moved earlier, the
    // limit would be counted from the later time and this step would not end it.
    ASSERT_TRUE(clock.waitForSleepers(1));
    // Checked before the clock moves: the probe must still be waiting, both on the first route and
    // on the second.
    EXPECT_FALSE(done);
    clock.advance(waits[route - 1]);
  }
  probe.join();
  EXPECT_EQ(verdict, std::nullopt);  // no route answered
  // Counted again after the probe has ended, to show that no third request followed once the limit
  // was used up.
  EXPECT_EQ(hung.requests(2).size(), 2u);
}

}  // namespace
}  // namespace vorbel
