/*
 * Exercises the HTTP exchange with a local Ollama, from finding the process that listens on a port
 * to reading its reply whole or line by line. The reply tests use a scripted server inside this
 * process, with an identity that accepts or disowns it. The later tests start separate processes,
 * which are located by port and checked as the owner of the connection before a request is sent.
 * Time limits are tested on a fake clock that the callbacks move forward, so they do not depend on
 * how fast the machine is.
 */
#include "MachineSensors/Ollama/OllamaLocalServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "MachineSensors/Ollama/HttpHead.h"
#include "MachineSensors/Ollama/LoopbackConnection.h"
#include "MachineSensors/Ollama/OllamaClient.h"
#include "MachineSensors/Ollama/Linux/OllamaProcesses.h"
#include "MachineSensors/Sampling/FixtureTree.h"
#include "Support/LoopbackPeers.h"
#include "Support/ThisProcessAsOllama.h"
#include "Platform/Base/FakeClock.h"

namespace vorbel {
namespace {

using testing::FakeRunnerProcess;
using testing::FixtureTree;
using testing::ScriptServer;
using testing::thisProcessAsOllama;
using Kind = OllamaServerError::Kind;

// Far longer than a loopback exchange takes, so a test that uses it sees the outcome it is about
// and not a timeout.
const Duration kLong = std::chrono::seconds(30);

TEST(HttpHeadTests, ReadsTheStatusAndDeclaredLength) {
  struct Case {
    std::string head;
    std::optional<HttpHead> parsed;
  };
  // The version has to be HTTP/1.x and the status a plain number from 100 to 599. Header names
  // ignore case, lines without a name or a colon are skipped, and the last Content-Length wins, so
  // 5 followed by 7 gives 7. A length that is negative, has trailing letters or overflows spoils
  // the whole head, and so does any Transfer-Encoding, even identity.
  const std::vector<Case> cases{
      {"HTTP/1.1 200 OK", HttpHead{200, std::nullopt}},
      {"HTTP/1.0  404   Not Found\r\nContent-Length: 12", HttpHead{404, 12}},
      {"HTTP/1.1 200 OK\r\ncontent-length:5\r\nCONTENT-LENGTH:  7 \r\nX: y", HttpHead{200, 7}},
      {"HTTP/1.1 200 OK\r\nno colon here\r\n: empty name", HttpHead{200, std::nullopt}},
      {"HTTP/1.1 100", HttpHead{100, std::nullopt}},
      {"HTTP/1.1 599 Odd", HttpHead{599, std::nullopt}},
      {"HTTP/1.1 99 Low", std::nullopt},
      {"HTTP/1.1 600 High", std::nullopt},
      {"HTTP/2 200", std::nullopt},
      {"HTTP/1.1", std::nullopt},
      {"", std::nullopt},
      {"HTTP/1.1 +200 OK", std::nullopt},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked", std::nullopt},
      {"HTTP/1.1 200 OK\r\n Transfer-Encoding : identity", std::nullopt},
      {"HTTP/1.1 200 OK\r\nContent-Length: -1", std::nullopt},
      {"HTTP/1.1 200 OK\r\nContent-Length: 5x", std::nullopt},
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(HttpHead::parse(c.head), c.parsed) << c.head;
}

TEST(OllamaServerErrorTests, TextsAndOllamasOwnMessage) {
  EXPECT_EQ(OllamaServerError::status(404, "model not found").description(), "Ollama answered 404: model not found");
  EXPECT_EQ(OllamaServerError::status(500, std::nullopt).description(), "Ollama answered 500.");
  // The message is part of the comparison, so a lost message cannot pass as the same error.
  EXPECT_NE(OllamaServerError::status(404, "x"), OllamaServerError::status(404, std::nullopt));
  EXPECT_EQ(OllamaServerError::of(Kind::notPinned).description(), "Something other than Ollama took the connection.");
  EXPECT_EQ(OllamaServerError::of(Kind::cancelled).description(), "Stopped.");

  // A message is taken only if it is a string of 1 to 200 printable ASCII characters. It is judged
  // after the JSON escapes are decoded, so \n counts as a line break, and a text of 201 characters
  // is dropped whole rather than cut.
  const std::vector<std::pair<std::string, std::optional<std::string>>> bodies{
      {R"({"error":"model not found","code":1})", "model not found"},
      {R"({"error":")" + std::string(200, 'e') + R"("})", std::string(200, 'e')},
      {R"({"error":")" + std::string(201, 'e') + R"("})", std::nullopt},
      {R"({"error":"line\nfeed"})", std::nullopt},
      {R"({"error":"tab\there"})", std::nullopt},
      {R"({"error":"caf\u00e9"})", std::nullopt},
      {R"({"error":""})", std::nullopt},
      {R"({"error":5})", std::nullopt},
      {"Internal Server Error", std::nullopt},
  };
  for (const auto& [body, message] : bodies) EXPECT_EQ(errorMessage(body), message) << body;

  // A route matches only when its text is exactly equal; a trailing or missing slash gives
  // nothing.
  EXPECT_EQ(fromRawValue<OllamaRoute>("/api/ps"), OllamaRoute::running);
  EXPECT_EQ(fromRawValue<OllamaRoute>("/api/ps/"), std::nullopt);
  EXPECT_EQ(fromRawValue<OllamaRoute>("api/ps"), std::nullopt);
}

// The script server answers from this very process, so its own pid together with the matching
// identity lets the connection pass as Ollama's.
OllamaLocalServer serverFor(const ScriptServer& script, const Clock& clock = ContinuousClock::shared()) {
  return OllamaLocalServer(::getpid(), script.port(), thisProcessAsOllama(), clock);
}

// The chunks are sent one after another, and holdOpen keeps the connection open afterwards. A case
// that sets it therefore shows that the reader stops by itself, at the declared length or at a
// limit, without waiting for the close.
struct ReplyCase {
  const char* name;
  std::vector<std::string> chunks;
  bool holdOpen;
  OllamaReplyBody body;
};

TEST(OllamaLocalServerReplies, ReadsOnlyWhatAPlainReplyHolds) {
  const auto failed = [](Kind kind) -> OllamaReplyBody { return unexpected(OllamaServerError::of(kind)); };
  // Exactly the largest body allowed. It is accepted as it is, and the case with one more byte "b"
  // fails, which fixes the limit as inclusive.
  const std::string big(OllamaLocalServer::maxReplyBytes, 'b');
  // Bytes beyond the declared length are dropped, so 12345678 with a length of 5 gives 12345,
  // while a body shorter than declared is an error. The endless head never reaches its blank line
  // and has to be stopped by its size, since the connection stays open.
  const std::vector<ReplyCase> cases{
      {"declared length", {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\n12345678"}, true, std::string("12345")},
      {"until close", {"HTTP/1.0 200 OK\r\n\r\nall of it"}, false, std::string("all of it")},
      {"trickled head", {"HTT", "P/1.1 200 OK\r", "\nContent-Length: 2\r\n", "\r\n", "o", "k"}, true, std::string("ok")},
      {"empty", {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"}, true, std::string()},
      {"largest", {"HTTP/1.0 200 OK\r\n\r\n", big}, false, big},
      {"too large", {"HTTP/1.0 200 OK\r\n\r\n", big, "b"}, false, failed(Kind::tooLarge)},
      {"short body", {"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n12345"}, false, failed(Kind::badReply)},
      {"chunked", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"}, false, failed(Kind::badReply)},
      {"HTTP/2", {"HTTP/2 200\r\n\r\n{}"}, false, failed(Kind::badReply)},
      {"status 600", {"HTTP/1.1 600 What\r\n\r\n{}"}, false, failed(Kind::badReply)},
      {"closed in the head", {"HTTP/1.1 200 OK\r\nContent-"}, false, failed(Kind::badReply)},
      {"endless head", {"HTTP/1.1 200 OK\r\n", std::string(70'000, 'h')}, true, failed(Kind::tooLarge)},
      {"not found", {"HTTP/1.1 404 Not Found\r\n\r\n{\"error\":\"model not found\"}"}, false,
       unexpected(OllamaServerError::status(404, "model not found"))},
      {"not JSON", {"HTTP/1.1 500 Oops\r\n\r\nInternal Server Error"}, false,
       unexpected(OllamaServerError::status(500, std::nullopt))},
  };
  for (const ReplyCase& c : cases) {
    ScriptServer script({c.chunks, c.holdOpen, nullptr});
    const OllamaReplyBody body = serverFor(script).get(OllamaRoute::tags, kLong);
    // Has to stop the test on a mismatch, because the branches below read the value or the error
    // of both sides.
    ASSERT_EQ(body.has_value(), c.body.has_value()) << c.name;
    if (body) {
      EXPECT_EQ(*body, *c.body) << c.name;
    } else {
      EXPECT_EQ(body.error(), c.body.error()) << c.name << ": " << body.error().description();
    }
  }
}

TEST(OllamaLocalServerReplies, SendsAPlainHttp10Request) {
  // One script answers both requests. Each is sent with Connection: close and is recorded as a
  // separate entry.
  ScriptServer script({{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\n{}"}, false, nullptr});
  const OllamaLocalServer server = serverFor(script);
  EXPECT_EQ(server.post(OllamaRoute::show, R"({"model":"m"})", kLong).value_or("failed"), "{}");
  EXPECT_EQ(server.get(OllamaRoute::version, kLong).value_or("failed"), "{}");
  const std::string port = std::to_string(script.port());
  // The request is compared byte for byte. Its body {"model":"m"} is 13 bytes long, and a GET
  // carries neither a content type nor a length.
  const std::vector<std::string> expected{
      "POST /api/show HTTP/1.0\r\nHost: 127.0.0.1:" + port +
          "\r\nContent-Type: application/json\r\nContent-Length: 13\r\nConnection: close\r\n\r\n{\"model\":\"m\"}",
      "GET /api/version HTTP/1.0\r\nHost: 127.0.0.1:" + port + "\r\nConnection: close\r\n\r\n"};
  EXPECT_EQ(script.requests(2), expected);
}

TEST(OllamaLocalServerReplies, TheDeadlineCoversTheWholeExchange) {
  FakeClock clock;
  ScriptServer script({{"HTTP/1.0 200 OK\r\n\r\nfirst piece"}, true, nullptr});
  const OllamaLocalServer server = serverFor(script, clock);
  // The sink receives the body as it comes in, and returning nullopt lets the exchange go on. Here
  // the first piece moves the clock by the full second allowed, so the deadline has passed
  // although data did arrive; a limit that started anew with each piece would never end this
  // exchange.
  const auto status = server.exchange("/api/tags", "GET", std::nullopt, clock.now() + std::chrono::seconds(1), {},
                                      [&](int, std::string_view) -> std::optional<OllamaServerError> {
                                        clock.advance(std::chrono::seconds(1));  // a slow trickle
                                        return std::nullopt;
                                      });
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind, Kind::timedOut);
}

TEST(OllamaLocalServerReplies, TheCallerStopsARequestThatHangs) {
  std::stop_source caller;
  // The server sends nothing, keeps the connection open and triggers the stop itself, so nothing
  // but the caller's stop can end the request in time.
  ScriptServer script({{}, true, [&] { caller.request_stop(); }});
  const auto body = serverFor(script).get(OllamaRoute::running, kLong, caller.get_token());
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().kind, Kind::cancelled);
}

TEST(OllamaLocalServerReplies, AConnectionAcceptedByAnotherProcessIsRefused) {
  // However late it is accepted: waiting for the accept never lets another process through.
  for (const auto delay : {std::chrono::milliseconds(0), std::chrono::milliseconds(250)}) {
    ScriptServer script({{"HTTP/1.0 200 OK\r\n\r\n{}"}, false, nullptr}, delay);
    // The pid and the port are right; only the identity, built with false, disowns the connection.
    const OllamaLocalServer server(::getpid(), script.port(), thisProcessAsOllama(false));
    const auto body = server.get(OllamaRoute::version, kLong);
    ASSERT_FALSE(body) << delay.count();
    EXPECT_EQ(body.error().kind, Kind::notPinned) << delay.count();
    EXPECT_EQ(script.requests(1), std::vector<std::string>{""}) << delay.count();  // not one byte was sent
  }
}

TEST(OllamaLocalServerReplies, UnusablePortsAndGoneServers) {
  const OllamaLocalServer refused(::getpid(), 8188, thisProcessAsOllama());
  EXPECT_EQ(refused.get(OllamaRoute::version, kLong).error().kind, Kind::unusablePort);
  // The last three lie outside 1 to 65535. 8188 lies inside and is still refused, here and by the
  // request above.
  for (const int port : {8188, 0, -1, 65536}) EXPECT_EQ(OllamaLocalServer::locate(port), std::nullopt) << port;
  // Borrows a port from a listener that is destroyed at the end of the inner block, so that
  // nothing listens there when the request is made.
  int port = 0;
  {
    ScriptServer gone({{}, false, nullptr});
    port = gone.port();
  }
  EXPECT_EQ(OllamaLocalServer(::getpid(), port, thisProcessAsOllama()).get(OllamaRoute::version, kLong).error().kind,
            Kind::noServer);
}

// The lines are those handed out before the stream ended. Both fields matter together, since an
// error may follow lines that were good.
struct StreamCase {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<std::string> lines;
  std::optional<OllamaServerError> error;
};

TEST(OllamaLocalServerStreams, YieldsEachLineAsItArrives) {
  const std::string longest(OllamaLocalServer::maxLineBytes, 'l');
  const std::string head = "HTTP/1.0 200 OK\r\n\r\n";
  // Blank lines are skipped, and a line split over two chunks is joined again. A last line without
  // its newline is never handed out, because it may be cut off: the stream yields the lines before
  // it and then reports badReply.
  const std::vector<StreamCase> cases{
      {"lines", {head, "{\"a\":1}\n\n{\"b\"", ":2}\n\n"}, {"{\"a\":1}", "{\"b\":2}"}, std::nullopt},
      {"empty", {head}, {}, std::nullopt},
      {"longest line", {head, longest + "\n"}, {longest}, std::nullopt},
      {"line too long", {head, longest + "l\n"}, {}, OllamaServerError::of(Kind::tooLarge)},
      {"no final newline", {head, "{\"a\":1}\n{\"b\""}, {"{\"a\":1}"}, OllamaServerError::of(Kind::badReply)},
      {"not found", {"HTTP/1.0 404 No\r\n\r\n{\"error\":\"model not found\"}\n"}, {},
       OllamaServerError::status(404, "model not found")},
  };
  for (const StreamCase& c : cases) {
    ScriptServer script({c.chunks, false, nullptr});
    // The server object is a temporary that is gone after this statement, so the stream must not
    // depend on it while it is read.
    OllamaLineStream stream = serverFor(script).stream(OllamaRoute::generate, "{}", kLong);
    std::vector<std::string> lines;
    std::optional<OllamaServerError> error;
    while (true) {
      // There are three outcomes: an error, an empty optional for the regular end, or a line. The
      // error has to be checked first, as only a successful result can be looked into.
      auto next = stream.next();
      if (!next) {
        error = next.error();
        break;
      }
      if (!*next) break;
      lines.push_back(std::move(**next));
    }
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST(OllamaLocalServerStreams, DroppingTheStreamStopsTheExchange) {
  // The script keeps the connection open after its one line, so leaving the block cannot count on
  // the reply ending. Reaching the last statement is the actual check.
  ScriptServer script({{"HTTP/1.0 200 OK\r\n\r\n{\"a\":1}\n"}, true, nullptr});
  {
    OllamaLineStream stream = serverFor(script).stream(OllamaRoute::generate, "{}", kLong);
    EXPECT_EQ(stream.next().value_or(std::nullopt), "{\"a\":1}");
  }  // returns once the worker has seen the stop
  SUCCEED();
}

// The stand-in Ollama program: located by its name and sockets, and pinned for real.
TEST(OllamaLocalServerPinned, TalksOnlyToTheLocatedProcess) {
  FixtureTree files;
  // The JSON text is 20 bytes long and its newline makes 21, which is why the newline is part of
  // the expected body.
  files.write("reply", "HTTP/1.0 200 OK\r\nContent-Length: 21\r\n\r\n{\"version\":\"0.12.3\"}\n");
  for (const char* bind : {"127.0.0.1", "::"}) {
    FakeRunnerProcess ollama({"--bind", bind, "--reply", (files.root() / "reply").string()});
    const auto server = OllamaLocalServer::locate(ollama.port());
    ASSERT_TRUE(server) << bind;
    EXPECT_EQ(server->pid(), ollama.pid());
    EXPECT_EQ(server->get(OllamaRoute::version, kLong).value_or("failed"), "{\"version\":\"0.12.3\"}\n") << bind;
    ollama.stop();
    // The server object still holds the old pid and port; once the process has stopped, it has to
    // report that and not a broken reply.
    EXPECT_EQ(server->get(OllamaRoute::version, kLong).error().kind, Kind::noServer) << bind;
  }
  // It listens like the others, but under another name, so the port alone does not make it an
  // Ollama.
  FakeRunnerProcess impostor({"--name", "llama-server"});
  EXPECT_EQ(OllamaLocalServer::locate(impostor.port()), std::nullopt);
}

// A busy Ollama (a loaded machine, a large model loading) leaves the connection in its
// listener's queue for a while: nobody owns it yet, and the request waits for Ollama to take it.
TEST(OllamaLocalServerPinned, AnOllamaThatAcceptsLateIsStillPinned) {
  FixtureTree files;
  files.write("reply", "HTTP/1.0 200 OK\r\nContent-Length: 21\r\n\r\n{\"version\":\"0.12.3\"}\n");
  // Delays in milliseconds, all well below the thirty seconds the request has, so a late accept is
  // no reason to fail.
  for (const char* delay : {"0", "50", "250", "1000"}) {
    FakeRunnerProcess ollama({"--accept-delay", delay, "--reply", (files.root() / "reply").string()});
    const auto server = OllamaLocalServer::locate(ollama.port());
    ASSERT_TRUE(server) << delay;
    EXPECT_EQ(server->get(OllamaRoute::version, kLong).value_or("failed"), "{\"version\":\"0.12.3\"}\n") << delay;
  }
}

// The request's own time covers the wait for the accept, and the caller's stop ends it.
TEST(OllamaLocalServerPinned, AnOllamaThatNeverAcceptsRunsIntoTheDeadlineOrTheStop) {
  // An hour's delay before the accept means the connection stays in the queue for the whole test.
  ScriptServer script({{"HTTP/1.0 200 OK\r\n\r\n{}"}, false, nullptr}, std::chrono::hours(1));
  FakeClock clock;
  std::stop_source caller;
  int looks = 0;
  LoopbackIdentity identity = *thisProcessAsOllama();
  // The wait goes on while the connection waits in the queue: each look there moves time on,
  // and the third one also stops the caller.
  identity.serverEnds = [&, live = identity.serverEnds](int port, std::uint16_t peerPort) {
    clock.advance(std::chrono::seconds(1));
    if (++looks == 3) caller.request_stop();
    return live(port, peerPort);
  };
  const OllamaLocalServer server(::getpid(), script.port(), std::make_shared<const LoopbackIdentity>(identity), clock);
  const auto noSink = [](int, std::string_view) { return std::optional<OllamaServerError>(); };
  // Two seconds are allowed and each look takes one, so the deadline is reached after the second
  // look. The stop is not yet requested, and this call is given no token anyway.
  const auto late = server.exchange("/api/version", "GET", std::nullopt, clock.now() + std::chrono::seconds(2), {}, noSink);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().kind, Kind::timedOut);
  EXPECT_EQ(looks, 2);
  // The count goes on from 2, so the first look of this exchange is the third in all and requests
  // the stop. With kLong still ahead, time cannot be the cause.
  const auto stopped = server.exchange("/api/version", "GET", std::nullopt, clock.now() + kLong, caller.get_token(), noSink);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().kind, Kind::cancelled);
  EXPECT_EQ(looks, 3);
}

// Between taking a connection from its queue and listing the descriptor that holds it, the
// accepting thread may be held off a busy processor: its owner is looked for well past that.
TEST(OllamaLocalServerPinned, TheOwnerOfAnAcceptedConnectionMayShowItselfLate) {
  FakeClock clock;
  struct Case {
    const char* name;
    // The number of the look at which the owner first shows. Counting starts at 1, so 0 is never
    // matched and stands for an owner that does not appear.
    int ownerSeenAtLook;
    PinOutcome outcome;
  };
  for (const Case& c : std::vector<Case>{{"at once", 1, PinOutcome::pinned},
                                         {"after a tenth of a second", 20, PinOutcome::pinned},
                                         {"never: another process holds it", 0, PinOutcome::notPinned}}) {
    int looks = 0;
    // The first check asks whether the expected process owns the connection, the second whether it
    // still waits in the queue. As the second is false throughout, a missing owner has to end in
    // notPinned, although kLong is allowed and the caller never stops.
    const PinChecks checks{[&](std::uint16_t) { return ++looks == c.ownerSeenAtLook; },
                           [](std::uint16_t) { return false; }};  // accepted already
    EXPECT_EQ(awaitPin(checks, -1, 1, clock, clock.now() + kLong, [] { return false; }), c.outcome) << c.name;
  }
}

// OLLAMA_HOST=[::1]:PORT: Ollama listens on the IPv6 loopback alone and is read there.
TEST(OllamaLocalServerPinned, AnOllamaOnTheIPv6LoopbackAlone) {
  FixtureTree files;
  files.write("reply", "HTTP/1.0 200 OK\r\nContent-Length: 21\r\n\r\n{\"version\":\"0.12.3\"}\n");
  FakeRunnerProcess ollama({"--bind", "::1", "--reply", (files.root() / "reply").string()});
  // The helper reports port 0 when it could not listen on ::1, which says something about the
  // machine and not about the code under test.
  if (ollama.port() == 0) GTEST_SKIP() << "this machine has no IPv6 loopback";
  const auto server = OllamaLocalServer::locate(ollama.port());
  ASSERT_TRUE(server);
  EXPECT_EQ(server->pid(), ollama.pid());
  EXPECT_EQ(server->host(), OllamaHost::ipv6);
  EXPECT_EQ(server->get(OllamaRoute::version, kLong).value_or("failed"), "{\"version\":\"0.12.3\"}\n");
  // The client gets its way of finding the server as a function, so it goes through the same
  // lookup as above and has to reach the IPv6 address as well.
  const auto client = OllamaClient::pinnedTo(ollama.port(), [](int port) { return OllamaLocalServer::locate(port); });
  ASSERT_TRUE(client);
  EXPECT_EQ(client->version(), "0.12.3");
  ollama.stop();
  EXPECT_EQ(server->get(OllamaRoute::version, kLong).error().kind, Kind::noServer);
}

// Every poll locates the server: the one found last is found again without a walk through the
// user's processes while it still listens, and looked for afresh once it is gone.
TEST(OllamaLocalServerPinned, ARememberedServerIsLookedForAgainOnlyOnceItIsGone) {
  int walks = 0;
  // Counts the calls that get past the memory to the real lookup, so the totals below show which
  // questions were answered without one.
  const OllamaLocator locate = rememberingLocator([&](int port) {
    ++walks;
    return OllamaLocalServer::locate(port);
  });
  FakeRunnerProcess ollama({});
  FakeRunnerProcess other({});
  // The first port is asked for twice and the other once. Three answers from two walks also show
  // that a remembered server is not returned for a different port.
  const std::vector<std::pair<int, std::int32_t>> found{
      {ollama.port(), ollama.pid()}, {ollama.port(), ollama.pid()}, {other.port(), other.pid()}};
  for (const auto& [port, pid] : found) {
    const auto server = locate(port);
    ASSERT_TRUE(server) << port;
    EXPECT_EQ(server->pid(), pid) << port;
  }
  EXPECT_EQ(walks, 2);  // the second question about the first port was answered from memory
  const int port = other.port();
  other.stop();
  // The process is gone, so its entry must not be returned unchecked. This question and the next
  // each cost a walk, which takes the count from 2 to 4.
  EXPECT_EQ(locate(port), std::nullopt);
  EXPECT_EQ(locate(port), std::nullopt);
  EXPECT_EQ(walks, 4);  // nothing is remembered for a port where nothing was found
}

TEST(OllamaLocalServerPinned, TheLowerPidOfTwoOllamasOnOnePortIsChosen) {
  // Both processes need the option, since a port can be shared only when each socket on it has
  // asked for that.
  FakeRunnerProcess first({"--reuseport"});
  FakeRunnerProcess second({"--reuseport", "--port", std::to_string(first.port())});
  ASSERT_EQ(first.port(), second.port());
  const auto server = OllamaLocalServer::locate(first.port());
  ASSERT_TRUE(server);
  // Process numbers can wrap around, so the one started second may have the lower pid; the
  // expected value is therefore worked out and not taken from the start order.
  EXPECT_EQ(server->pid(), std::min(first.pid(), second.pid()));
}

}  // namespace
}  // namespace vorbel
