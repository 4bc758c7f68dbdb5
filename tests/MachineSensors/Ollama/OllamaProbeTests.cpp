#include "MachineSensors/Ollama/OllamaProbe.h"
#include "MachineSensors/Ollama/OllamaPoller.h"

#include <gtest/gtest.h>

#include <atomic>

#include "Platform/Base/FakeClock.h"
#include "Support/LoopbackPeers.h"
#include "Support/ThisProcessAsOllama.h"

namespace vorbel {
namespace {

using testing::FakeRunnerProcess;
using testing::HttpFake;
using testing::thisProcessLocated;
using Verdict = OllamaProbe::Verdict;

// A server answering "/api/ps" and, when given, the two telling routes.
struct TellingServer {
  // Handlers capture this, so the object must stay where it was built. They are registered before
  // start() so that the route table does not change while requests are served.
  explicit TellingServer(std::optional<std::string> extraVersion, std::optional<std::string> modelList,
                         int tellingStatus = 200) {
    fake.server.Get("/api/ps", [this](const httplib::Request&, httplib::Response& response) {
      ++psReads;
      response.set_content(R"({"models":[{"name":"m","size":1}]})", "application/json");
    });
    const auto route = [&](const char* path, std::optional<std::string> body) {
      // Without a body the route is not registered: the server replies 404 by itself and
      // tellingReads stays unchanged.
      if (!body) return;
      fake.server.Get(path, [this, body, tellingStatus](const httplib::Request&, httplib::Response& response) {
        ++tellingReads;
        response.status = tellingStatus;
        response.set_content(*body, "application/json");
      });
    };
    route("/api/extra/version", extraVersion);
    route("/v1/models", modelList);
    fake.start();
  }
  OllamaProbe probe() {
    // The port is copied into the probe, so a test can destroy the server and go on using the
    // probe.
    return OllamaProbe([port = fake.port()] { return OllamaEndpoint{port, std::nullopt}; },
                       [](int) { return OllamaHost::ipv4; }, thisProcessLocated());
  }
  HttpFake fake;
  std::atomic<int> psReads{0}, tellingReads{0};
};

TEST(OllamaProbeTests, TellsOtherServersFromTheirAnswers) {
  // Needs status 200 and a JSON "result" member that contains "kobold" in any letter case. The
  // same word in another member or in plain text does not count.
  EXPECT_TRUE(OllamaProbe::isKobold(200, R"({"result":"KoboldCpp"})"));
  EXPECT_TRUE(OllamaProbe::isKobold(200, R"({"result":"the KOBOLD server","version":"1"})"));
  EXPECT_FALSE(OllamaProbe::isKobold(404, R"({"result":"koboldcpp"})"));
  EXPECT_FALSE(OllamaProbe::isKobold(200, R"({"version":"koboldcpp"})"));
  EXPECT_FALSE(OllamaProbe::isKobold(200, "koboldcpp"));

  // Here the id must match exactly, including case. List entries without an id are skipped, not
  // treated as an error.
  EXPECT_TRUE(OllamaProbe::listsAppleFoundationModel(200, R"({"data":[{"object":"x"},{"id":"apple-foundationmodel"}]})"));
  EXPECT_FALSE(OllamaProbe::listsAppleFoundationModel(200, R"({"data":[{"id":"Apple-FoundationModel"}]})"));
  EXPECT_FALSE(OllamaProbe::listsAppleFoundationModel(500, R"({"data":[{"id":"apple-foundationmodel"}]})"));
  EXPECT_FALSE(OllamaProbe::listsAppleFoundationModel(200, R"({"models":[]})"));
}

TEST(OllamaProbeTests, AnotherServerIsRuledOutUntilItsPortStopsAnswering) {
  for (const auto& [version, list] :
       {std::pair<std::optional<std::string>, std::optional<std::string>>{R"({"result":"KoboldCpp"})", std::nullopt},
        {std::nullopt, R"({"data":[{"id":"apple-foundationmodel"}]})"}}) {
    std::optional<TellingServer> server(std::in_place, version, list);
    OllamaProbe probe = server->probe();
    EXPECT_EQ(probe.fetchModels(), std::nullopt);
    EXPECT_TRUE(probe.isRuledOut());
    EXPECT_EQ(probe.fetchModels(), std::nullopt);
    // The first server tells on the version route; the second lacks that route and tells on the
    // model list. Either way one counted read is enough, and the second fetch adds none.
    EXPECT_EQ(server->tellingReads, 1);  // judged once
    // Destroying the server closes its port, so the next fetch gets no answer. A different server
    // could take the port later and has to be judged anew.
    server.reset();                      // the port goes quiet: the verdict is forgotten
    EXPECT_EQ(probe.fetchModels(), std::nullopt);
    EXPECT_FALSE(probe.isRuledOut());
  }
}

TEST(OllamaProbeTests, OllamaIsJudgedOnceWhenATellingRouteAnswers) {
  // "/api/extra/version" is missing (404 from the server) and "/v1/models" lists nothing telling.
  TellingServer server(std::nullopt, R"({"data":[{"id":"llama3"},{"object":"model"}]})");
  OllamaProbe probe = server.probe();
  const std::vector<OllamaModel> expected{{.name = "m", .sizeBytes = 1}};
  EXPECT_EQ(probe.fetchModels(), expected);
  EXPECT_EQ(probe.fetchModels(), expected);
  // The missing version route is not counted, so the one read is of the model list. The models
  // themselves are read on both fetches.
  EXPECT_EQ(server.tellingReads, 1);
  EXPECT_EQ(server.psReads, 2);
  EXPECT_FALSE(probe.isRuledOut());
  // The static call gets just a port and a host, so it comes after the counters were checked: a
  // fresh look adds to tellingReads.
  EXPECT_EQ(OllamaProbe::verdict(server.fake.port(), OllamaHost::ipv4), Verdict::ollama);
}

TEST(OllamaProbeTests, ATellingRouteThatFailsStillCountsAsAnswered) {
  // The body names Kobold, but with status 500 it is not believed. The reply still shows that
  // something answered, so the result is a verdict and not nullopt as in the next test.
  TellingServer server(R"({"result":"koboldcpp"})", std::nullopt, 500);
  EXPECT_EQ(OllamaProbe::verdict(server.fake.port(), OllamaHost::ipv4), Verdict::ollama);
}

TEST(OllamaProbeTests, NoVerdictWithoutAnAnswerAndNothingForAnUnusablePort) {
  int port = 0;
  {
    // The fake is never started and is gone after this scope, which leaves a port number where
    // nobody answers.
    HttpFake closed;
    port = closed.port();
  }
  EXPECT_EQ(OllamaProbe::verdict(port, OllamaHost::ipv4), std::nullopt);
  OllamaProbe refused([] { return OllamaEndpoint{8188, std::nullopt}; }, [](int) { return OllamaHost::ipv4; },
                      thisProcessLocated());
  EXPECT_EQ(refused.fetchModels(), std::nullopt);
  EXPECT_FALSE(refused.isRuledOut());
}

// Stand-in server processes, found and pinned through the live process table: only a process
// that is the user's Ollama is read; one that holds the port under another name never is.
TEST(OllamaProbeTests, ReadsOnlyTheUsersOwnOllamaAndSeesItListenWhenItsAnswerFails) {
  const std::string loaded = R"(/api/ps=200 {"models":[{"name":"m","size":1}]})";
  struct Case {
    const char* name;
    std::string psRoute;
    bool answers;
    bool listens;
  };
  // Two questions are kept apart: whether models were read and whether the user's Ollama holds the
  // port. The impostor sends a perfect answer and fails both, while a 404, a 500 or cut-off JSON
  // from a real "ollama" process fails the first alone.
  const std::vector<Case> cases{
      {"ollama", loaded, true, true},
      {"impostor", loaded, false, false},
      {"ollama", "/api/ps=404 404 page not found", false, true},
      {"ollama", R"(/api/ps=500 {"error":"broken"})", false, true},
      {"ollama", R"(/api/ps=200 {"models":[)", false, true},
  };
  for (const Case& c : cases) {
    FakeRunnerProcess server({"--name", c.name, "--route", c.psRoute, "--route", "/api/version=200 {}"});
    OllamaProbe probe([port = server.port()] { return OllamaEndpoint{port, std::nullopt}; },
                      [](int) { return OllamaHost::ipv4; }, [](int port) { return OllamaLocalServer::locate(port); });
    EXPECT_EQ(probe.fetchModels().has_value(), c.answers) << c.name << " " << c.psRoute;
    EXPECT_EQ(probe.isOllamaListening(), c.listens) << c.name << " " << c.psRoute;
    // Holds for the impostor too: it is turned away by its process, not by a verdict from the
    // telling routes.
    EXPECT_FALSE(probe.isRuledOut());
  }
}

}  // namespace
}  // namespace vorbel

namespace vorbel {
namespace {

TEST(OllamaPollerWithProbe, TheFirstPollCarriesTheLoadedModelsOrWhyNot) {
  TellingServer server(std::nullopt, R"({"data":[]})");
  auto ollamaSwitch = std::make_shared<OllamaSwitch>(true);
  const auto probe = std::make_shared<OllamaProbe>(
      [port = server.fake.port()] { return OllamaEndpoint{port, std::nullopt}; }, [](int) { return OllamaHost::ipv4; },
      thisProcessLocated());
  // The poll's second passes on a clock of the test's, so a loaded machine cannot run it out.
  FakeClock clock;
  {
    OllamaPoller poller(ollamaSwitch, probe, clock);
    const std::vector<OllamaModel> loaded{{.name = "m", .sizeBytes = 1}};
    EXPECT_EQ(poller.waitForFirstPoll({}), (OllamaReading{OllamaStats{loaded}, std::nullopt}));
    EXPECT_EQ(poller.latestResult(), (OllamaReading{OllamaStats{loaded}, std::nullopt}));
    // Turned off: what the last poll read is not handed on while the next poll is seconds away.
    ollamaSwitch->set(false);
    // The clock has not moved, so no new poll has run; the switch is consulted when the result is
    // handed out.
    EXPECT_EQ(poller.latestResult(), (OllamaReading{std::nullopt, OllamaAbsence::off}));
  }
  // Taken after the first poller is destroyed, so none of its requests can slip in and blur the
  // comparison below.
  const int reads = server.psReads;
  OllamaPoller off(ollamaSwitch, probe, clock);
  EXPECT_EQ(off.waitForFirstPoll({}), (OllamaReading{std::nullopt, OllamaAbsence::off}));
  EXPECT_EQ(server.psReads, reads);  // nothing asked
}

// Whatever this machine's install places hold, an Ollama that listens is never "not installed".
TEST(OllamaPollerWithProbe, AListeningOllamaWhoseAnswerFailsIsNotCalledUninstalled) {
  FakeRunnerProcess ollama({"--route", "/api/ps=404 404 page not found", "--route", R"(/api/tags=200 {"models":[]})"});
  const auto probe = std::make_shared<OllamaProbe>(
      [port = ollama.port()] { return OllamaEndpoint{port, std::nullopt}; }, [](int) { return OllamaHost::ipv4; },
      [](int port) { return OllamaLocalServer::locate(port); });
  FakeClock clock;
  OllamaPoller poller(std::make_shared<OllamaSwitch>(true), probe, clock);
  const auto reading = poller.waitForFirstPoll({});
  // Stops the test before the optional is dereferenced below.
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->stats, std::nullopt);
  // Which other reason appears depends on the machine's own service files, so just the wrong one
  // is excluded.
  EXPECT_NE(reading->absence, OllamaAbsence::notInstalled);
}

}  // namespace
}  // namespace vorbel
