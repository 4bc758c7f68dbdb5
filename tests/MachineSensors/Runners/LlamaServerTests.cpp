// The llama-server client, its watch and its poller.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "MachineSensors/Runners/LlamaServerPoller.h"
#include "PollerDriving.h"
#include "Support/LoopbackPeers.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using Route = LlamaServerClient::Route;
using Status = RunnerStatus;
using testing::awaitPause;
using testing::runPass;

// Builds a client with canned answers. A route missing from the map behaves like a server that
// gives no reply, and supervised switches on the stricter rules for engines.
LlamaServerClient clientOf(std::map<Route, HttpAnswer> answers, bool supervised = false,
                           std::optional<std::string> digest = std::nullopt) {
  LlamaServerClient client;
  client.supervised = supervised;
  client.expectedDigest = std::move(digest);
  // The map is captured by copy because the client outlives this function's parameters.
  client.fetch = [answers](Route route, std::stop_token) -> std::optional<HttpAnswer> {
    const auto found = answers.find(route);
    return found == answers.end() ? std::nullopt : std::optional(found->second);
  };
  return client;
}

LlamaSlot busy(std::int64_t id, std::int64_t decoded, std::optional<std::int64_t> task = 7) {
  return {id, true, decoded, task, true};
}
// An idle slot has no task and a count of 0, which is what the client makes of an element that
// just says it is not processing.
LlamaSlot idle(std::int64_t id) { return {id, false, 0, std::nullopt, true}; }

TEST(LlamaServerClientTests, ReadsHealthAndProps) {
  // Both parts are required: status 200 and the word "ok" in the body. A loading server and a 503
  // with a good body are equally unhealthy.
  EXPECT_TRUE(clientOf({{Route::health, {200, R"({"status":"ok"})"}}}).health());
  EXPECT_FALSE(clientOf({{Route::health, {200, R"({"status":"loading"})"}}}).health());
  EXPECT_FALSE(clientOf({{Route::health, {503, R"({"status":"ok"})"}}}).health());

  using Kind = LlamaPropsReply::Kind;
  using Props = std::optional<LlamaPropsReply>;
  struct Case {
    const char* name;
    HttpAnswer answer;
    bool supervised;
    Props props;
  };
  // For an ordinary server a missing or null is_sleeping means awake, and its slot count is not
  // passed on. An engine must state is_sleeping and a positive total_slots, or the reply is void.
  // A member of the wrong type voids the reply for an ordinary server as well, even total_slots,
  // which it could have left out.
  const std::vector<Case> cases{
      {"no sleep member", {200, R"({"total_slots":2})"}, false, LlamaPropsReply{Kind::awake}},
      {"asleep", {200, R"({"is_sleeping":true})"}, false, LlamaPropsReply{Kind::sleeping}},
      {"refused", {403, ""}, false, LlamaPropsReply{Kind::locked}},
      {"error", {500, "{}"}, false, std::nullopt},
      {"mistyped sleep", {200, R"({"is_sleeping":"no"})"}, false, std::nullopt},
      {"mistyped slots", {200, R"({"total_slots":1.5})"}, false, std::nullopt},
      {"null counts as absent", {200, R"({"is_sleeping":null})"}, false, LlamaPropsReply{Kind::awake}},
      {"not an object", {200, "[]"}, false, std::nullopt},
      {"engine awake", {200, R"({"is_sleeping":false,"total_slots":4})"}, true, LlamaPropsReply{Kind::awakeWithSlots, 4}},
      {"engine, no sleep member", {200, R"({"total_slots":4})"}, true, std::nullopt},
      {"engine, no slots", {200, R"({"is_sleeping":false,"total_slots":0})"}, true, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(clientOf({{Route::props, c.answer}}, c.supervised).props(), c.props) << c.name;
}

TEST(LlamaServerClientTests, ReadsSlotsLenientlyAndEnginesStrictly) {
  using Kind = LlamaSlotsReply::Kind;
  using Slots = std::optional<LlamaSlotsReply>;
  const std::string twoSlots =
      R"([{"id":0,"is_processing":true,"id_task":3,"next_token":[{"n_decoded":5}]},{"id":1,"is_processing":false}])";
  // The second element has a string as its id. An ordinary server loses just that element and
  // keeps slot 0, whereas for an engine the same list is void as a whole.
  const std::string withBroken = R"([{"id":0,"is_processing":false},{"id":"x","is_processing":true}])";
  const std::string digest(64, 'a');
  // An engine's slots count when the residency route lists exactly one model, with runner
  // "llamacpp" and the expected digest. The cases below break this with a second model and with
  // another runner.
  const std::string resident = R"({"models":[{"runner":"llamacpp","digest":")" + digest + R"("}]})";
  struct Case {
    const char* name;
    std::map<Route, HttpAnswer> answers;
    bool supervised;
    Slots slots;
  };
  // Refusal (401) and a switched-off route (501) are results of their own, while an empty list or
  // a non-list is no result. A negative count becomes 0 and clears the slot's last flag instead of
  // dropping the slot.
  const std::vector<Case> cases{
      {"two slots", {{Route::slots, {200, twoSlots}}}, false, LlamaSlotsReply{Kind::slots, {busy(0, 5, 3), idle(1)}}},
      {"refused", {{Route::slots, {401, ""}}}, false, LlamaSlotsReply{Kind::locked, {}}},
      {"closed", {{Route::slots, {501, ""}}}, false, LlamaSlotsReply{Kind::closed, {}}},
      {"empty", {{Route::slots, {200, "[]"}}}, false, std::nullopt},
      {"not a list", {{Route::slots, {200, "{}"}}}, false, std::nullopt},
      {"invalid dropped", {{Route::slots, {200, withBroken}}}, false, LlamaSlotsReply{Kind::slots, {idle(0)}}},
      {"negative count",
       {{Route::slots, {200, R"([{"id":0,"is_processing":true,"next_token":[{"n_decoded":-2}]}])"}}},
       false, LlamaSlotsReply{Kind::slots, {{0, true, 0, std::nullopt, false}}}},
      {"engine", {{Route::residency, {200, resident}}, {Route::slots, {200, twoSlots}}}, true,
       LlamaSlotsReply{Kind::slots, {busy(0, 5, 3), idle(1)}}},
      {"engine, invalid element", {{Route::residency, {200, resident}}, {Route::slots, {200, withBroken}}}, true, std::nullopt},
      {"engine, busy slot without task",
       {{Route::residency, {200, resident}}, {Route::slots, {200, R"([{"id":0,"is_processing":true,"next_token":[{"n_decoded":1}]}])"}}},
       true, std::nullopt},
      {"engine, repeated id",
       {{Route::residency, {200, resident}}, {Route::slots, {200, R"([{"id":0,"is_processing":false},{"id":0,"is_processing":false}])"}}},
       true, std::nullopt},
      {"engine, two models",
       {{Route::residency, {200, R"({"models":[{"runner":"llamacpp","digest":")" + digest + R"("},{"runner":"llamacpp","digest":"b"}]})"}},
        {Route::slots, {200, twoSlots}}},
       true, std::nullopt},
      {"engine, other runner",
       {{Route::residency, {200, R"({"models":[{"runner":"mlx","digest":")" + digest + R"("}]})"}}, {Route::slots, {200, twoSlots}}},
       true, std::nullopt},
  };
  for (const Case& c : cases) {
    // The digest is passed in all cases, but ordinary servers ignore it: they have no residency
    // route here and still give their slots.
    EXPECT_EQ(clientOf(c.answers, c.supervised, digest).slots(), c.slots) << c.name;
  }
  // An engine without a digest to check is never asked for its slots.
  EXPECT_EQ(clientOf({{Route::slots, {200, twoSlots}}}, true).slots(), std::nullopt);
}

TEST(LlamaServerWatchTests, TellsStatusAndSpeedFromSlots) {
  // A busy slot with nothing decoded yet is still reading its prompt; one with decoded tokens
  // makes the whole server count as generating.
  EXPECT_EQ(LlamaServerWatch::slotStatus({idle(0), idle(1)}), Status::idle);
  EXPECT_EQ(LlamaServerWatch::slotStatus({busy(0, 0), idle(1)}), Status::processingPrompt);
  EXPECT_EQ(LlamaServerWatch::slotStatus({busy(0, 5), idle(1)}), Status::generating);

  struct Case {
    const char* name;
    std::vector<LlamaSlot> before, now;
    double seconds;
    std::optional<double> speed;
  };
  // Speed is the growth in decoded tokens over the time between two samples: (160 - 100) / 2 = 30,
  // and for two slots (40 + 40) / 2 = 40. It needs the same slots and tasks in both samples,
  // counts that do not fall, and a gap that is neither zero nor as long as 9 s. A count standing
  // at 100 gives 0.0, a measured standstill, but one still at 0 gives nothing, since no token has
  // been produced.
  const std::vector<Case> cases{
      {"30 tokens per second", {busy(0, 100)}, {busy(0, 160)}, 2, 30},
      {"two slots add up", {busy(0, 10), busy(1, 10, 8)}, {busy(0, 50), busy(1, 50, 8)}, 2, 40},
      {"standing still", {busy(0, 100)}, {busy(0, 100)}, 2, 0.0},
      {"another task", {busy(0, 100, 7)}, {busy(0, 160, 8)}, 2, std::nullopt},
      {"too long apart", {busy(0, 100)}, {busy(0, 160)}, 9, std::nullopt},
      {"a slot more", {busy(0, 100)}, {busy(0, 160), idle(1)}, 2, std::nullopt},
      {"a slot less", {busy(0, 100), idle(1)}, {busy(0, 160)}, 2, std::nullopt},
      {"task ended", {busy(0, 100)}, {idle(0)}, 2, std::nullopt},
      {"task started and produced", {idle(0)}, {busy(0, 3)}, 2, std::nullopt},
      {"still reading the prompt", {busy(0, 0)}, {busy(0, 0)}, 2, std::nullopt},
      {"went backwards", {busy(0, 100)}, {busy(0, 90)}, 2, std::nullopt},
      {"no time", {busy(0, 100)}, {busy(0, 160)}, 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LlamaServerWatch::speed(c.before, c.now, c.seconds), c.speed) << c.name;
}

// Calls that answer from queues and count what was asked.
struct ScriptedCalls {
  std::vector<bool> health;
  std::vector<std::optional<LlamaPropsReply>> props;
  std::vector<std::optional<LlamaSlotsReply>> slots;
  std::map<std::string, int> asked;

  LlamaServerCalls calls() {
    // The last entry of a queue is never removed, so it answers all further calls; a queue of one
    // is a constant answer. The queue must not be empty, because front() needs an element.
    const auto take = [](auto& queue) {
      typename std::decay_t<decltype(queue)>::value_type value = queue.front();  // not a vector<bool> proxy
      if (queue.size() > 1) queue.erase(queue.begin());
      return value;
    };
    // The lambdas point back to this object, so it has to outlive the calls it hands out. Later
    // changes to the queues take effect even in calls already given out.
    return {[this, take] { ++asked["health"]; return take(health); },
            [this, take] { ++asked["props"]; return take(props); },
            [this, take] { ++asked["slots"]; return take(slots); }};
  }
};

LlamaSlotsReply slotList(std::vector<LlamaSlot> slots) { return {LlamaSlotsReply::Kind::slots, std::move(slots)}; }

TEST(LlamaServerWatchTests, AServerThatDoesNotSleep) {
  LlamaServerWatch watch(LlamaServerProcess{.pid = 1, .port = 8080});
  // Health fails once and then holds. The slot counts 100 and 160 are sampled two seconds apart
  // below, which gives 30 tokens per second.
  ScriptedCalls script{{false, true}, {LlamaPropsReply{LlamaPropsReply::Kind::awake}}, {slotList({busy(0, 100)}), slotList({busy(0, 160)})}};
  Instant now{};
  const auto clock = [&] { return now; };
  EXPECT_EQ(watch.sample(script.calls(), clock), LlamaServerAnswer::state(Status::unknown));  // not healthy yet
  // Comparing the whole map also proves that props and slots were not asked, since they would have
  // added keys.
  EXPECT_EQ(script.asked, (std::map<std::string, int>{{"health", 1}}));
  // The first look at the slots has nothing earlier to compare with, so it yields a status without
  // a speed.
  EXPECT_EQ(watch.sample(script.calls(), clock), LlamaServerAnswer::state(Status::generating));
  now += 2s;
  EXPECT_EQ(watch.sample(script.calls(), clock), LlamaServerAnswer::state(Status::generating, 30.0));
  // health once confirmed and props once answered: afterwards only the slots are asked.
  EXPECT_EQ(script.asked, (std::map<std::string, int>{{"health", 2}, {"props", 1}, {"slots", 2}}));

  // Three samples without answers: the status holds twice without speed, then is unknown.
  script.slots = {std::nullopt};
  EXPECT_EQ(watch.sample(script.calls(), clock), LlamaServerAnswer::state(Status::generating));
  EXPECT_EQ(watch.sample(script.calls(), clock), LlamaServerAnswer::state(Status::generating));
  EXPECT_EQ(watch.sample(script.calls(), clock), LlamaServerAnswer::state(Status::unknown));
  // Refusals and a closed slots route.
  script.slots = {LlamaSlotsReply{LlamaSlotsReply::Kind::locked, {}}};
  // A refusal is an answer, so it replaces the status at once and does not count as a miss.
  EXPECT_EQ(watch.sample(script.calls(), clock), LlamaServerAnswer::state(Status::locked));
  script.slots = {LlamaSlotsReply{LlamaSlotsReply::Kind::closed, {}}};
  // With the slots route closed there is no status to read from the server, and the answer points
  // to GPU time instead.
  EXPECT_EQ(watch.sample(script.calls(), clock), LlamaServerAnswer::byGPUTime());
}

TEST(LlamaServerWatchTests, AServerSeenAsleepIsAskedOnlyForItsProps) {
  LlamaServerWatch watch(LlamaServerProcess{.pid = 1, .port = 8080});
  using Kind = LlamaPropsReply::Kind;
  // The slots queue holds a valid idle list, so asking it would show up as an idle state. The
  // awake reply in second place gives byGPUTime instead: having been seen asleep once, the server
  // is kept away from the slots route.
  ScriptedCalls script{{true}, {LlamaPropsReply{Kind::sleeping}, LlamaPropsReply{Kind::awake}, LlamaPropsReply{Kind::locked}}, {slotList({idle(0)})}};
  const auto clock = [] { return Instant{}; };
  EXPECT_EQ(watch.sample(script.calls(), clock), LlamaServerAnswer::state(Status::sleeping));
  EXPECT_EQ(watch.sample(script.calls(), clock), LlamaServerAnswer::byGPUTime());
  EXPECT_EQ(watch.sample(script.calls(), clock), LlamaServerAnswer::state(Status::locked));
  EXPECT_EQ(script.asked["slots"], 0);
  EXPECT_EQ(script.asked["props"], 3);
}

TEST(LlamaServerWatchTests, AnEngineMustListItsSlotCount) {
  // The supervisor is what makes this process an engine to the watch.
  LlamaServerWatch watch(LlamaServerProcess{.pid = 1, .port = 40001, .supervisor = 30, .supervisorPort = 11434});
  // Props promise 4 slots but the list has 3. The mismatch is treated like a missing answer, and
  // with no earlier status to hold on to the result is unknown.
  ScriptedCalls script{{true}, {LlamaPropsReply{LlamaPropsReply::Kind::awakeWithSlots, 4}}, {slotList({idle(0), idle(1), idle(2)})}};
  const auto clock = [] { return Instant{}; };
  EXPECT_EQ(watch.sample(script.calls(), clock), LlamaServerAnswer::state(Status::unknown));  // a miss, nothing before
  EXPECT_EQ(watch.misses, 1);
  script.slots = {slotList({idle(0), idle(1), idle(2), idle(3)})};
  EXPECT_EQ(watch.sample(script.calls(), clock), LlamaServerAnswer::state(Status::idle));
  EXPECT_EQ(script.asked["props"], 2);  // an engine's props are asked every sample
}

// Clients whose answers the test sets per port, counting requests.
struct FakeServers {
  // The poller fetches on its own thread while the test changes answers and reads counts, so both
  // maps are touched under this lock alone.
  std::mutex mutex;
  std::map<int, std::map<Route, HttpAnswer>> answers;
  std::map<int, int> requests;

  LlamaServerPoller::ClientFactory factory() {
    return [this](const LlamaServerProcess& process, LlamaServerPoller::IsCurrent) {
      LlamaServerClient client;
      client.supervised = process.supervisor.has_value();
      client.expectedDigest = process.modelDigest;
      // Reads the port without checking it, so this factory must be called just for targets that
      // have one.
      client.fetch = [this, port = *process.port](Route route, std::stop_token) -> std::optional<HttpAnswer> {
        std::lock_guard lock(mutex);
        // Counted before the lookup, so a request to a route without an answer is included.
        ++requests[port];
        const auto found = answers[port].find(route);
        return found == answers[port].end() ? std::nullopt : std::optional(found->second);
      };
      return client;
    };
  }
  void set(int port, std::map<Route, HttpAnswer> routes) {
    std::lock_guard lock(mutex);
    // Replaces all routes of the port, so those left out stop answering from now on.
    answers[port] = std::move(routes);
  }
  int requestsOf(int port) {
    std::lock_guard lock(mutex);
    return requests[port];
  }
};

const std::string kOk = R"({"status":"ok"})";
const std::string kGenerating = R"([{"id":0,"is_processing":true,"id_task":1,"next_token":[{"n_decoded":4}]}])";
const std::string kIdle = R"([{"id":0,"is_processing":false}])";

TEST(LlamaServerPollerTests, PausesLessWhileAServerWorks) {
  FakeClock clock;
  FakeServers servers;
  // Empty props have no sleep member and so mean an awake server, which lets the watch go on to
  // the slots.
  servers.set(8080, {{Route::health, {200, kOk}}, {Route::props, {200, "{}"}}, {Route::slots, {200, kGenerating}}});
  // A long idle pause, so that answers can age between passes.
  LlamaServerPoller poller(clock, [](const LlamaServerProcess&) { return true; }, servers.factory(), {1s, 2s, 10s});
  ASSERT_TRUE(awaitPause(clock, 0, {10s}));
  const LlamaServerProcess server{.pid = 40, .port = 8080};
  const LlamaServerProcess portless{.pid = 41};
  // New targets do not wake the poller: they are picked up by the pass that follows the current
  // pause.
  poller.setTargets({server, portless});
  ASSERT_TRUE(runPass(clock, 10s, {2s}));  // generating: the next pass comes sooner
  // A target without a port is still reported, as unknown, and costs no request.
  EXPECT_EQ(poller.currentAnswers(), (std::map<std::int32_t, LlamaServerAnswer>{
                                         {40, LlamaServerAnswer::state(Status::generating)},
                                         {41, LlamaServerAnswer::state(Status::unknown)}}));
  EXPECT_EQ(servers.requestsOf(8080), 3);  // health, props, slots
  // Health and props vanish here. The idle status below still comes through because both were
  // settled in the first pass.
  servers.set(8080, {{Route::slots, {200, kIdle}}});
  ASSERT_TRUE(runPass(clock, 2s, {10s}));
  EXPECT_EQ(poller.currentAnswers().at(40), LlamaServerAnswer::state(Status::idle));
  EXPECT_EQ(servers.requestsOf(8080), 4);  // only the slots now

  // Answers 6 s old or older, or of processes no longer targets, are not reported.
  clock.advance(5s);
  // The answers date from the pass just run, so they are now 5 s old and still reported; one
  // second later they reach the limit of 6 s.
  EXPECT_EQ(poller.currentAnswers().size(), 2u);
  clock.advance(1s);
  EXPECT_TRUE(poller.currentAnswers().empty());
  poller.setTargets({server});
  // 5 s and 1 s of the 10 s pause have passed, so 4 s more start the next pass.
  ASSERT_TRUE(runPass(clock, 4s, {10s}));
  EXPECT_EQ(poller.currentAnswers().size(), 1u);
  poller.setTargets({portless});
  // The answer for process 40 is fresh, but it is filtered by the current targets at once, without
  // waiting for a pass. The portless process has not been sampled since it came back.
  EXPECT_TRUE(poller.currentAnswers().empty());
}

TEST(LlamaServerPollerTests, AnEngineNoLongerWantedIsNotAsked) {
  FakeClock clock;
  FakeServers servers;
  servers.set(40001, {{Route::health, {200, kOk}}});
  // Atomic because the poller may read it from its own thread.
  std::atomic<std::uint64_t> revision = 1;
  LlamaServerPoller poller(
      clock, [&](const LlamaServerProcess& process) { return !process.supervisor || process.watchRevision == revision; },
      servers.factory());
  ASSERT_TRUE(awaitPause(clock, 0, {5s}));
  // The target carries revision 2 while the wanted one is 1, so the check rejects it. Health would
  // answer if asked, and the zero count shows that no request was made.
  poller.setTargets({LlamaServerProcess{.pid = 41, .port = 40001, .supervisor = 30, .supervisorPort = 11434, .watchRevision = 2}});
  ASSERT_TRUE(runPass(clock, 5s, {5s}));
  EXPECT_EQ(servers.requestsOf(40001), 0);
  // A rejected engine gets no entry at all, unlike the portless target above, which is listed as
  // unknown.
  EXPECT_TRUE(poller.currentAnswers().empty());
}

TEST(LlamaServerPollerTests, EachCallHasItsOwnTimeLimit) {
  FakeClock clock;
  std::atomic<int> started = 0;
  LlamaServerPoller poller(
      clock, [](const LlamaServerProcess&) { return true; },
      [&](const LlamaServerProcess&, LlamaServerPoller::IsCurrent) {
        LlamaServerClient client;
        client.fetch = [&](Route, std::stop_token stop) -> std::optional<HttpAnswer> {
          ++started;
          std::mutex mutex;
          std::condition_variable_any never;
          std::unique_lock lock(mutex);
          never.wait(lock, stop, [] { return false; });  // a server that never answers
          // Reached just after the stop request. The healthy answer comes too late and must not
          // count, which the unknown status at the end confirms.
          return HttpAnswer{200, kOk};
        };
        return client;
      });
  ASSERT_TRUE(awaitPause(clock, 0, {5s}));
  poller.setTargets({LlamaServerProcess{.pid = 40, .port = 8080}});
  // The number of sleeps recorded so far marks where to look, so the 5 s pause already on record
  // is not mistaken for a new one.
  const std::size_t before = clock.sleeps().size();
  clock.advance(5s);
  ASSERT_TRUE(awaitPause(clock, before, {1s}));  // the health call's limit
  clock.advance(1s);
  // The sleep after the health limit is already the pause between passes. Together with the single
  // started call this shows that a failed health check ends the pass before props and slots.
  ASSERT_TRUE(awaitPause(clock, before + 1, {5s}));
  EXPECT_EQ(started, 1);
  EXPECT_EQ(poller.currentAnswers().at(40), LlamaServerAnswer::state(Status::unknown));
}

TEST(LlamaServerPollerTests, WatchesAStandInServerOnLoopback) {
  testing::HttpFake fake;
  fake.server.Get("/health", [](const httplib::Request&, httplib::Response& r) { r.set_content(kOk, "application/json"); });
  fake.server.Get("/props", [](const httplib::Request&, httplib::Response& r) { r.set_content("{}", "application/json"); });
  fake.server.Get("/slots", [](const httplib::Request&, httplib::Response& r) { r.set_content(kIdle, "application/json"); });
  fake.start();
  FakeClock clock;
  // The real HTTP clients run here, but their time limits follow the fake clock, so a slow machine
  // cannot make a call expire.
  LlamaServerPoller poller(clock, [](const LlamaServerProcess&) { return true; }, LlamaServerPoller::liveClients());
  ASSERT_TRUE(awaitPause(clock, 0, {5s}));
  poller.setTargets({LlamaServerProcess{.pid = 40, .port = fake.port()}});
  ASSERT_TRUE(runPass(clock, 5s, {5s}));
  EXPECT_EQ(poller.currentAnswers().at(40), LlamaServerAnswer::state(Status::idle));
}

}  // namespace
}  // namespace vorbel
