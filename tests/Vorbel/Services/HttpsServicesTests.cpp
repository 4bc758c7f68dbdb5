// The update check and the analytics client against HTTPS fakes on loopback that present a
// certificate made in the test, with certificate checks on: answers, failures, redirects
// (refused), servers too slow (timed out), and runs that send nothing.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>

#include "MonitorModel/AppSettings.h"
#include "MonitorModel/ModelFakes.h"
#include "MonitorModel/Usage.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/Log.h"
#include "Platform/Base/TempFolder.h"
#include "Support/HttpFake.h"
#include "Support/TestCertificate.h"
#include "Vorbel/Services/HttpsAnalyticsClient.h"
#include "Vorbel/Services/HttpsRequest.h"
#include "Vorbel/Services/Updates.h"

namespace vorbel {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// An HTTPS fake whose routes answer as the test sets them; "/slow" answers only once the test
// ends, and every request body is kept (and its arrival told to those waiting for it).
class HttpsPeer {
 public:
  // The routes are set before the server starts, and their handlers run on its threads, which is
  // why each one that reads or changes what the test sets takes mutex_.
  HttpsPeer() {
    auto& server = fake.server;
    server.Get("/feed", [this](const httplib::Request&, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      ++feedRequests_;
      response.status = status;
      response.set_content(feed, "application/json");
    });
    server.Get("/moved", [this](const httplib::Request&, httplib::Response& response) {
      // The target is a route that answers well, so a client that wrongly followed the redirect
      // would succeed and fail the test.
      response.set_redirect(url("/feed"));
    });
    server.Get("/slow", [this](const httplib::Request&, httplib::Response& response) { holdUntilEnd(response); });
    server.Post("/capture/", [this](const httplib::Request& request, httplib::Response& response) {
      {
        // The lock ends with this inner block because holdUntilEnd takes the same mutex again; a
        // std::mutex is not recursive, so still holding it there would deadlock.
        std::lock_guard lock(mutex_);
        bodies.push_back(request.body);
        response.status = status;
        // No route serves /elsewhere, so a client that followed this would end on a 404 instead of
        // reporting the 302.
        if (status == 302) response.set_header("Location", url("/elsewhere"));
        // The body counts as arrived before any answer is sent, so waitForBodies can return while
        // this request is still held.
        arrived_.notify_all();
        if (!holding) return;
      }
      holdUntilEnd(response, true);
    });
    fake.start();
  }
  ~HttpsPeer() {
    {
      // Set under the mutex so that a handler between checking its condition and going to sleep
      // cannot miss it. The destructor's body runs before the members go, so held handlers are let
      // go before the server is torn down.
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    released_.notify_all();
  }

  std::string origin() const { return "https://127.0.0.1:" + std::to_string(fake.port()); }
  std::string url(const std::string& path) const { return origin() + path; }
  std::vector<std::string> received() {
    // A copy taken under the lock, since a handler may append while the test reads.
    std::lock_guard lock(mutex_);
    return bodies;
  }
  int feedRequests() {
    std::lock_guard lock(mutex_);
    return feedRequests_;
  }
  // Requests to the capture address get no answer until the test ends or releases them.
  void hold() {
    std::lock_guard lock(mutex_);
    holding = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      // Wakes only the held capture requests; a "/slow" request passes no whileHeld and sleeps on
      // until the peer ends.
      holding = false;
    }
    released_.notify_all();
  }
  // Waits until `count` bodies have come (false when they did not within a long limit, so a
  // broken test fails instead of hanging).
  bool waitForBodies(std::size_t count) {
    std::unique_lock lock(mutex_);
    // The count is over the peer's whole life, not since the last call, and bodies that have
    // already come satisfy it at once.
    return arrived_.wait_for(lock, 10s, [&] { return bodies.size() >= count; });
  }
  void answer(int code, std::string text = {}) {
    // The status goes to both the feed and the capture address, the text only to the feed. Leaving
    // the text out empties the feed, as answer(500) does.
    std::lock_guard lock(mutex_);
    status = code;
    feed = std::move(text);
  }

  TempFolder folder;
  // Made inside the folder, so it must be declared after it.
  TestCertificate certificate{folder.path()};

 private:
  // Answers once the test ends, or with `whileHeld` once it releases the held requests.
  void holdUntilEnd(httplib::Response& response, bool whileHeld = false) {
    std::unique_lock lock(mutex_);
    // Waiting gives the mutex up, so other requests are served meanwhile.
    released_.wait(lock, [&] { return ending_ || (whileHeld && !holding); });
    // Replaces a status set earlier: a capture request that was held answers 200 whatever answer()
    // chose.
    response.status = 200;
  }

  std::mutex mutex_;
  std::condition_variable released_;
  std::condition_variable arrived_;
  bool ending_ = false;
  bool holding = false;
  int feedRequests_ = 0;
  int status = 200;
  std::string feed;
  std::vector<std::string> bodies;

 public:
  // Declared last, so that the certificate files and the state the handlers use exist before the
  // server does and are destroyed after it. Moving it up would let a handler touch members already
  // gone.
  HttpsFake fake{"127.0.0.1", certificate.certFile.c_str(), certificate.keyFile.c_str()};
};

TEST(HttpsRequestTest, OnlyATrustedServersSuccessfulAnswerIsTaken) {
  HttpsPeer peer;
  peer.answer(200, "{}");
  struct Case {
    const char* name;
    std::string url;
    std::string caFile;
    std::chrono::milliseconds limit;
    std::optional<std::string> error;  // a fragment of it
  };
  const std::string ca = peer.certificate.caFile;
  // Each later row changes one thing from the first: no CA file, the http scheme, the redirecting
  // route, or the route that never answers under a limit of 200 ms instead of 5000 ms. A failure
  // therefore comes from what the row names.
  for (const Case& c : std::vector<Case>{
           {"trusted", peer.url("/feed"), ca, 5000ms, std::nullopt},
           {"a certificate nobody vouched for", peer.url("/feed"), "", 5000ms, "certificate"},
           {"plain http", "http://127.0.0.1:" + std::to_string(peer.fake.port()) + "/feed", ca, 5000ms, "https"},
           {"a redirect", peer.url("/moved"), ca, 5000ms, "redirects are not followed"},
           {"too slow", peer.url("/slow"), ca, 200ms, "imeout"},
       }) {
    SCOPED_TRACE(c.name);
    auto answer = performHttps({.url = c.url, .timeLimit = c.limit, .caFile = c.caFile});
    if (!c.error) {
      EXPECT_TRUE(answer.has_value());
      continue;
    }
    ASSERT_FALSE(answer.has_value());
    // Only a fragment is looked for; "imeout" matches both "Timeout" and "timeout".
    EXPECT_NE(answer.error().find(*c.error), std::string::npos) << answer.error();
  }
  peer.answer(500);
  // The connection itself succeeds here: a failure status from a trusted server is an error too,
  // with the status as its whole text.
  auto failed = performHttps({.url = peer.url("/feed"), .caFile = ca});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "HTTP 500");
}

TEST(UpdateFeedTest, NeedsANewerDottedVersionAndAnHttpsReleasePage) {
  EXPECT_EQ(UpdateFeedEntry::parse(R"({"version": "1.4.0", "url": "https://example.com/r/1.4.0"})").value(),
            (UpdateFeedEntry{"1.4.0", "https://example.com/r/1.4.0"}));
  // In turn: not an object, not JSON, no page, a page that is not https, and an empty version. The
  // page is later handed to openWebLink, so a file address must not get past the parse.
  for (const char* bad : {"[]", "not json", R"({"version": "1.4"})", R"({"version": "1.4", "url": "file:///bin/sh"})",
                          R"({"version": "", "url": "https://example.com"})"}) {
    EXPECT_FALSE(UpdateFeedEntry::parse(bad).has_value()) << bad;
  }
  // Parts compare as numbers: 10 is above 9, though as text "1.10" sorts before "1.9".
  EXPECT_TRUE(isNewerVersion("1.10", "1.9"));
  // The first part that differs decides, so 2 beats 1 whatever follows.
  EXPECT_TRUE(isNewerVersion("2", "1.99.99"));
  // A missing part counts as zero: 1.2 equals 1.2.0, and equal is not newer.
  EXPECT_FALSE(isNewerVersion("1.2.0", "1.2"));
  EXPECT_FALSE(isNewerVersion("1.2", "1.3"));
}

// Runs the update service against a real HTTPS exchange with the peer, while its main-thread work
// runs only when the test turns `main` and its daily schedule moves only with `clock`.
class UpdatesTest : public ::testing::Test {
 protected:
  // The service as the app makes it, before it starts checking.
  std::unique_ptr<Updates> makeUnstarted(std::optional<std::string> feed,
                                         std::vector<std::string> arguments = {"vorbel"},
                                         DefaultsStore* defaults = nullptr) {
    nlohmann::json info = nlohmann::json::object();
    // No feed leaves the key out, while an empty string stores it with an empty value; the first
    // test needs both to mean off.
    if (feed) info[std::string(InfoDictionary::updateFeedKey)] = *feed;
    // The running version is 1.2.0, which the feeds are measured against: 1.3.0 is newer, while
    // 1.2 and 1.0 are not.
    return Updates::make(InfoDictionary(info), arguments,
                         {.main = main,
                          .clock = clock,
                          .wallClock = wall,
                          .openWebLink = [this](const std::string& url) { opened.push_back(url); },
                          .currentVersion = "1.2.0",
                          .caFile = peer.certificate.caFile,
                          .timeLimit = 5000ms,
                          .defaults = defaults});
  }
  // The service once the app has started it.
  std::unique_ptr<Updates> make(std::optional<std::string> feed, std::vector<std::string> arguments = {"vorbel"},
                                DefaultsStore* defaults = nullptr) {
    auto updates = makeUnstarted(std::move(feed), std::move(arguments), defaults);
    updates->startChecking();
    return updates;
  }

  // The scheduled check at start, answered.
  void answered(Updates& updates) {
    // Two turns are needed because the answer comes back as a posted task of its own; after only
    // the first, the check is still under way and canCheck() is false.
    runPosted(main);  // starts the check
    runPosted(main);  // its answer
    EXPECT_TRUE(updates.canCheck());
  }

  HttpsPeer peer;
  ManualExecutor main;
  FakeClock clock{instantAt(0)};
  FakeWallClock wall{wallAt(0)};
  std::vector<std::string> opened;
};

TEST_F(UpdatesTest, WithoutAFeedOrInACheckRunUpdatesAreOffAndSaySo) {
  // The three ways to be off: no feed key, an empty feed, and a good feed in a self-check run.
  for (auto [feed, arguments] : std::vector<std::pair<std::optional<std::string>, std::vector<std::string>>>{
           {std::nullopt, {"vorbel"}}, {"", {"vorbel"}}, {peer.url("/feed"), {"vorbel", "-settingsSelfCheck"}}}) {
    LogCapture log;
    auto updates = make(feed, arguments);
    EXPECT_FALSE(updates->isAvailable());
    EXPECT_FALSE(updates->canCheck());
    updates->checkNow();
    // Neither the start nor checkNow() has queued anything for the main thread.
    EXPECT_EQ(main.pendingCount(), 0u);
    EXPECT_TRUE(log.contains("updates", "Updates are off for this build or run"));
  }
  EXPECT_TRUE(peer.received().empty());
}

TEST_F(UpdatesTest, AScheduledCheckOffersANewerVersionAndTheUsersCheckOpensItsPage) {
  peer.answer(200, R"({"version": "1.3.0", "url": "https://example.com/releases/1.3.0"})");
  LogCapture log;
  auto updates = make(peer.url("/feed"));
  answered(*updates);
  EXPECT_EQ(updates->readyVersion(), "1.3.0");
  EXPECT_EQ(updates->lastChecked(), wall.now());
  EXPECT_TRUE(log.contains("updates", "Update 1.3.0 is ready"));
  // A scheduled check only offers the version; the page opens when the user asks.
  EXPECT_TRUE(opened.empty());

  updates->checkNow();
  runPosted(main);
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/releases/1.3.0"});
  // Opening the page uses the offer up.
  EXPECT_EQ(updates->readyVersion(), std::nullopt);
}

TEST_F(UpdatesTest, AFailedOrOlderAnswerChangesNothingButTheDateAndIsLogged) {
  struct Case {
    int status;
    std::string feed;
    const char* logged;
  };
  // The second row's 1.2 equals the running 1.2.0, so there is nothing to offer; the third's
  // version is a number where a string is needed, so the parse refuses it.
  for (const Case& c : {Case{500, "", "Could not check for updates: HTTP 500"},
                        Case{200, R"({"version": "1.2", "url": "https://example.com/r"})", "is up to date"},
                        Case{200, R"({"version": 3})", "Could not check for updates: the feed lacks"}}) {
    SCOPED_TRACE(c.logged);
    peer.answer(c.status, c.feed);
    LogCapture log;
    auto updates = make(peer.url("/feed"));
    answered(*updates);
    EXPECT_EQ(updates->readyVersion(), std::nullopt);
    EXPECT_TRUE(log.contains("updates", c.logged));
  }
}

TEST_F(UpdatesTest, ChecksFollowTheDailyScheduleOnlyWhileAutomatic) {
  peer.answer(200, R"({"version": "1.0", "url": "https://example.com/r"})");
  auto updates = make(peer.url("/feed"));
  answered(*updates);
  // The schedule must be asleep on the clock before time moves; otherwise it would start its wait
  // from the later instant and the second check would not come.
  ASSERT_TRUE(clock.waitForSleepers(1));
  clock.advance(Updates::checkInterval);
  answered(*updates);
  updates->setChecksAutomatically(false);
  // Turning the switch off ends the wait itself, so no sleeper is left to wake a day later.
  EXPECT_EQ(clock.sleeperCount(), 0u);
  EXPECT_FALSE(updates->checksAutomatically());
}

// Turned off while a scheduled check is under way: whenever its answer comes, nothing of it is
// offered. Turned on again before it ended, a fresh check takes its place.
TEST_F(UpdatesTest, AScheduledCheckUnderWayWhenAutomaticChecksAreTurnedOffIsDropped) {
  peer.answer(200, R"({"version": "1.3.0", "url": "https://example.com/releases/1.3.0"})");
  // Runs as many turns as it takes, as a dropped check may or may not still post its answer. It
  // returns false when no work comes and the condition still fails.
  const auto runUntil = [&](const std::function<bool()>& done) {
    while (!done() && main.waitForWork()) main.runUntilIdle();
    return done();
  };
  for (const bool onAgain : {false, true}) {
    SCOPED_TRACE(onAgain ? "turned on again" : "left off");
    LogCapture log;
    auto updates = make(peer.url("/feed"));
    runPosted(main);  // starts the check
    updates->setChecksAutomatically(false);
    if (onAgain) {
      updates->setChecksAutomatically(true);
      // The first check was dropped, so a version can appear only through the fresh one.
      ASSERT_TRUE(runUntil([&] { return updates->readyVersion().has_value(); }));
      EXPECT_EQ(updates->readyVersion(), "1.3.0");
      continue;
    }
    ASSERT_TRUE(runUntil([&] { return updates->canCheck(); }));  // its end, answered or cut short
    EXPECT_EQ(updates->readyVersion(), std::nullopt);
    // A dropped check does not count as done, so not even its date is kept.
    EXPECT_EQ(updates->lastChecked(), std::nullopt);
    EXPECT_FALSE(log.contains("updates", "Update 1.3.0 is ready"));

    updates->checkNow();  // the user's own check still goes
    runPosted(main);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/releases/1.3.0"});
  }
}

// Launches one after another over one settings store: a switch turned off stays off, and then
// the feed is asked only when the user checks.
TEST_F(UpdatesTest, TheAutomaticCheckSwitchIsKeptAcrossLaunches) {
  peer.answer(200, R"({"version": "1.0", "url": "https://example.com/r"})");
  TempFolder settingsFolder;
  // Outlives each service below, which gets only a pointer to it.
  DefaultsStore defaults("com.kelmora.vorbel", settingsFolder.path());
  {
    auto first = make(peer.url("/feed"), {"vorbel"}, &defaults);
    EXPECT_TRUE(first->checksAutomatically()) << "on until the user turns it off";
    answered(*first);
    first->setChecksAutomatically(false);
  }
  EXPECT_EQ(peer.feedRequests(), 1);
  // Clears what the first launch may have left queued, so that the empty queue checked below
  // speaks for the second launch alone.
  main.runUntilIdle();
  {
    auto second = make(peer.url("/feed"), {"vorbel"}, &defaults);
    EXPECT_FALSE(second->checksAutomatically());
    EXPECT_TRUE(second->canCheck());
  }
  // A check scheduled by that launch would have been handed to the main thread by now.
  EXPECT_EQ(main.pendingCount(), 0u);
  EXPECT_EQ(peer.feedRequests(), 1);
  {
    auto third = make(peer.url("/feed"), {"vorbel"}, &defaults);
    third->checkNow();
    // One turn is enough, where a scheduled check takes two: the user's check spends none on
    // starting.
    runPosted(main);
    EXPECT_EQ(peer.feedRequests(), 2) << "the user's own check";
    // Turning the switch on checks at once instead of waiting for the next interval, which takes
    // the count from 2 to 3.
    third->setChecksAutomatically(true);
    answered(*third);
    EXPECT_EQ(peer.feedRequests(), 3);
  }
  auto fourth = make(peer.url("/feed"), {"vorbel"}, &defaults);
  EXPECT_TRUE(fourth->checksAutomatically());
  answered(*fourth);
  EXPECT_EQ(peer.feedRequests(), 4);
}

class AnalyticsClientTest : public ::testing::Test {
 protected:
  HttpsAnalyticsClient::Config config(std::chrono::milliseconds limit = 5000ms) {
    // By position: the host, the token sent as api_key, the id sent as distinct_id, the CA file
    // and the time limit.
    return {peer.origin(), "phc_secret", "anon-1", peer.certificate.caFile, limit};
  }

  HttpsPeer peer;
  FakeWallClock wall{wallAt(0)};
};

TEST_F(AnalyticsClientTest, EventsGoAsJsonWithTheTokenAnAnonymousIdAndNoProfileOrPlace) {
  HttpsAnalyticsClient client(config(), wall);
  // Refused, not kept for later: only the two events sent after setUp() are received below.
  EXPECT_FALSE(client.send("app_opened", {}));  // not set up yet
  client.setUp();
  EXPECT_TRUE(client.send("app_opened", nlohmann::json::object()));
  EXPECT_TRUE(client.send("daily_summary", {{"samples", 3}}));
  // Sending only queues an event; without waiting here, the peer might not have both bodies yet.
  client.drain();
  const std::vector<std::string> bodies = peer.received();
  ASSERT_EQ(bodies.size(), 2u);
  const nlohmann::json first = nlohmann::json::parse(bodies[0]);
  EXPECT_EQ(first["api_key"], "phc_secret");
  EXPECT_EQ(first["event"], "app_opened");
  EXPECT_EQ(first["distinct_id"], "anon-1");
  EXPECT_EQ(first["properties"]["$process_person_profile"], false);
  EXPECT_EQ(first["properties"]["$geoip_disable"], true);
  // The time comes from the fake wall clock, which stands still, so the whole text can be
  // compared.
  EXPECT_EQ(first["timestamp"], "2024-11-14T22:13:20.000Z");
  // An event's own values sit in the same properties object as the fixed ones.
  EXPECT_EQ(nlohmann::json::parse(bodies[1])["properties"]["samples"], 3);
}

TEST_F(AnalyticsClientTest, AFailedRedirectedOrSlowSendIsLoggedWithoutTheToken) {
  struct Case {
    int status;
    bool slow;
    const char* logged;
  };
  for (const Case& c : {Case{500, false, "HTTP 500"}, Case{302, false, "HTTP 302 (redirects are not followed)"},
                        Case{200, true, "imeout"}}) {
    SCOPED_TRACE(c.logged);
    // A peer for each row, declared before the client so that it outlives it.
    HttpsPeer failing;
    failing.answer(c.status);
    if (c.slow) failing.hold();
    LogCapture log;
    HttpsAnalyticsClient client({failing.origin(), "phc_secret", "anon-1", failing.certificate.caFile, 200ms}, wall);
    client.setUp();
    client.send("app_opened", {});
    // Returns in the slow row too, because the client's own 200 ms limit ends the request while
    // the peer still holds it.
    client.drain();
    EXPECT_TRUE(log.contains("usage", "Could not send the usage event app_opened: "));
    EXPECT_TRUE(log.contains("usage", c.logged));
    for (const LogLine& line : log.lines()) EXPECT_EQ(line.message.find("phc_secret"), std::string::npos);
  }
}

// Usage sharing turned off while events wait: none of them reaches the host, and once it is on
// again only what happens from then on is sent.
TEST_F(AnalyticsClientTest, SharingTurnedOffDropsWhatWaitsAndOnAgainSendsOnlyWhatComesAfter) {
  TempFolder settingsFolder;
  DefaultsStore defaults("com.kelmora.vorbel", settingsFolder.path());
  AppSettings settings{defaults, {}, "en_US"};
  HttpsAnalyticsClient client(config(), wall);
  // The test does not set the client up, and a client refuses events until then, so Usage has to
  // do it when it starts to follow sharing.
  Usage usage(settings, client, "phc_k3y", {"vorbel"}, [] { return std::string("UTC"); });
  peer.hold();  // the first event waits for its answer, so the ones after it queue
  usage.followSharing();
  // The first event must have reached the host before sharing goes off, or it could be dropped
  // with those waiting and the expected list would change.
  ASSERT_TRUE(peer.waitForBodies(1));
  usage.track(UsageEvent::dropdownOpened);
  usage.track(UsageEvent::settingsOpened);
  settings.setSharesUsage(false);
  // Tracked while sharing is off, so it is not kept for when it is on again.
  usage.track(UsageEvent::detailOpened);
  peer.release();
  settings.setSharesUsage(true);
  usage.track(UsageEvent::floatingPanelOpened);
  client.drain();
  std::vector<std::string> sent;
  for (const std::string& body : peer.received()) sent.push_back(nlohmann::json::parse(body)["event"]);
  // The first app_opened comes from followSharing(), the second from sharing being turned on
  // again. The two events that waited and the one tracked while off are missing.
  EXPECT_EQ(sent, (std::vector<std::string>{"app_opened", "app_opened", "floating_panel_opened"}));
}

TEST(AnalyticsCaptureTest, TheHostMustBeAnHttpsOrigin) {
  // A bare host gets the https scheme; on the next line a closing slash is not doubled.
  EXPECT_EQ(HttpsAnalyticsClient::captureURL("eu.i.posthog.com"), "https://eu.i.posthog.com/capture/");
  EXPECT_EQ(HttpsAnalyticsClient::captureURL("https://127.0.0.1:8443/"), "https://127.0.0.1:8443/capture/");
  // Empty, plain http, a query after the host, and another scheme are refused rather than
  // repaired.
  for (const char* bad : {"", "http://example.com", "example.com?x=1", "ftp://example.com"}) {
    EXPECT_EQ(HttpsAnalyticsClient::captureURL(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace vorbel
