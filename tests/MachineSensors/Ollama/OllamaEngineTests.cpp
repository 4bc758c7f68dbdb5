/*
 * Checks the evidence needed before an engine is taken to run with its default idle setting, and
 * the connection over which an engine or its supervisor is asked. The parsers for arguments, help
 * text, environment and paths are tested alone first. engineDefault then runs against a script in
 * a fixture folder, with the trust decision and the help run passed in so that runs can be
 * counted. The connection test uses live processes, because a pid and a port have to belong
 * together.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "MachineSensors/Ollama/ExecutableTrust.h"
#include "MachineSensors/Ollama/OllamaEngineConnection.h"
#include "Platform/Base/FakeClock.h"
#include "MachineSensors/Ollama/OllamaEngineDefault.h"
#include "MachineSensors/Sampling/FixtureTree.h"
#include "Support/LoopbackPeers.h"

namespace vorbel {
namespace {

namespace fs = std::filesystem;
using testing::FakeRunnerProcess;
using testing::FixtureTree;

TEST(SleepIdleValues, ReadsEverySpelling) {
  // A flag with nothing after it yields an empty value, not a missing one, and a single dash is no
  // spelling of it. In the last row the bare flag takes the whole next argument as its value, and
  // that argument then yields 2 by itself, so three arguments give three values.
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases{
      {{"--sleep-idle-seconds", "60"}, {"60"}},
      {{"--sleep_idle_seconds=-1"}, {"-1"}},
      {{"--port", "8080", "--sleep-idle-seconds"}, {""}},
      {{"-sleep-idle-seconds=5"}, {}},
      {{"--sleep-idle-seconds=1", "--sleep-idle-seconds", "--sleep-idle-seconds=2"}, {"1", "--sleep-idle-seconds=2", "2"}},  // the value is examined too
  };
  for (const auto& [arguments, values] : cases) EXPECT_EQ(sleepIdleValues(arguments), values);
}

TEST(OllamaEngineDefaultParts, TheDefaultInTheHelpText) {
  const std::string option = "  --sleep-idle-seconds N   unload the model after N idle seconds";
  // The option has to stand in the option column, possibly beside other names; a mention in
  // running text does not count. Its default may be on a following line, and only the part before
  // a semicolon is kept, so "-1 ; never" gives -1. Two listings give nothing, even when just one
  // of them states a default.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"usage\n" + option + " (default: -1)\n--next", "-1"},
      {option + "\n      (default:  -1 ; never)\n\n(default: 5)", "-1"},
      {"-s, --sleep-idle-seconds, --idle N  idle (default: 300)", "300"},
      {option + " (default: 0)", "0"},
      {option + "\n" + option + " (default: -1)", std::nullopt},  // listed twice
      {option, std::nullopt},
      {"  --sleep-idle-seconds-extra N (default: -1)", std::nullopt},
      {"text mentioning --sleep-idle-seconds (default: -1)", std::nullopt},
  };
  for (const auto& [help, value] : cases) EXPECT_EQ(OllamaEngineDefault::defaultSleepValue(help), value) << help;
}

// The block confirms the engine only if its last HOME equals the given home and neither
// XDG_CONFIG_HOME nor a LLAMA_ARG_ entry comes before its end. A block without HOME confirms
// nothing.
TEST(OllamaEngineDefaultParts, TheEnginesEnvironmentAndPath) {
  using namespace std::string_literals;
  // The s suffix builds each string with its full length. A plain literal would be cut at the
  // first zero byte, and the later entries would never be tested.
  const std::vector<std::pair<std::string, bool>> cases{
      {"PATH=/bin\0HOME=/home/me\0"s, true},
      {"HOME=/home/other\0HOME=/home/me\0"s, true},  // a later entry decides
      {"HOME=/home/me\0HOME=/home/other\0"s, false},
      {"PATH=/bin\0"s, false},
      {"HOME=/home/me\0LLAMA_ARG_CTX_SIZE=4\0"s, false},
      {"XDG_CONFIG_HOME=/x\0HOME=/home/me\0"s, false},
      {"HOME=/home/me"s, false},  // no terminating zero
      {"HOME=/home/me\0\0LLAMA_ARG_X=1\0"s, true},  // the block ends at the empty entry
  };
  for (const auto& [block, confirms] : cases) {
    EXPECT_EQ(OllamaEngineDefault::environmentConfirms(block, "/home/me"), confirms) << block;
  }
  // The path has to be absolute, run through lib/ollama and end in exactly llama-server; a folder
  // in between, such as cuda_v12, is allowed.
  EXPECT_TRUE(OllamaEngineDefault::isOllamaEnginePath("/usr/local/lib/ollama/llama-server"));
  EXPECT_TRUE(OllamaEngineDefault::isOllamaEnginePath("/usr/lib/ollama/cuda_v12/llama-server"));
  EXPECT_FALSE(OllamaEngineDefault::isOllamaEnginePath("/usr/local/bin/llama-server"));
  EXPECT_FALSE(OllamaEngineDefault::isOllamaEnginePath("/usr/lib/ollama/llama-server-old"));
  EXPECT_FALSE(OllamaEngineDefault::isOllamaEnginePath("lib/ollama/llama-server"));
}

TEST(OllamaEngineDefaultParts, AConfigFileThatCouldHaveBeenThere) {
  FixtureTree tree;
  tree.write("etc/llama.cpp/config.ini", "x").folder("quiet");
  // A start time 60,000,000 microseconds, or one minute, ahead, so that the fixture's own changes
  // count as made before the engine started.
  const std::uint64_t later = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count() +
      60'000'000);
  EXPECT_FALSE(OllamaEngineDefault::configAbsent(tree.root() / "etc/llama.cpp/config.ini", later));
  // Neither the file nor its llama.cpp folder exists, so the answer has to rest on a folder
  // further up that does exist.
  EXPECT_TRUE(OllamaEngineDefault::configAbsent(tree.root() / "quiet/llama.cpp/config.ini", later));
  // The folder changed after the engine started: the file may have been deleted since.
  EXPECT_FALSE(OllamaEngineDefault::configAbsent(tree.root() / "quiet/llama.cpp/config.ini", 1));
}

TEST(ExecutableTrustTests, OnlyFilesNobodyElseCouldHavePlaced) {
  EXPECT_TRUE(isTrustedExecutable("/bin/sh", ::getuid()));
  EXPECT_FALSE(isTrustedExecutable("sh", ::getuid()));
  EXPECT_FALSE(isTrustedExecutable("/nonexistent/ollama", ::getuid()));
  FixtureTree tree;  // under the temporary folder, which anyone may write to
  tree.write("tool", "#!/bin/sh\n");
  // Only the owner can use the file now, so the refusal below comes from where it lies and not
  // from its own permissions.
  fs::permissions(tree.root() / "tool", fs::perms::owner_all);
  EXPECT_FALSE(isTrustedExecutable(tree.root() / "tool", ::getuid()));
}

// An engine executable in a fixture folder: a script that prints its help text.
struct FakeEngine {
  // The help line goes between single quotes in a shell script, so it must not contain one itself.
  explicit FakeEngine(const std::string& helpLine) {
    tree.write("lib/ollama/llama-server", "#!/bin/sh\necho '" + helpLine + "'\n");
    // Sets the execute bit, which the script needs before it can be run for its help text.
    fs::permissions(path(), fs::perms::owner_all);
  }
  fs::path path() const { return tree.root() / "lib/ollama/llama-server"; }
  FixtureTree tree;
};

// Microseconds since the epoch, the unit in which engineDefault takes an engine's start time.
std::uint64_t nowMicros() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

TEST(OllamaEngineDefaultCheck, AsksTheHelpTextOncePerExecutable) {
  FakeEngine engine("  --sleep-idle-seconds N  idle (default: -1)");
  int runs = 0;
  // Trust is granted here by hand, because the real check refuses files under the temporary
  // folder. The help runner only adds a count around the real runHelp, so the script is truly
  // executed.
  OllamaEngineDefault check([](const fs::path&) { return true; },
                            [&](const fs::path& path) {
                              ++runs;
                              return OllamaEngineDefault::runHelp(path);
                            });
  // One second ahead, so the script written a moment ago counts as older than the engine that runs
  // it.
  const std::uint64_t started = nowMicros() + 1'000'000;
  EXPECT_TRUE(check.engineDefault(engine.path(), started));
  EXPECT_TRUE(check.engineDefault(engine.path(), started));
  EXPECT_EQ(runs, 1);
  // Updated after the engine started: not confirmed, nothing asked or kept.
  EXPECT_FALSE(check.engineDefault(engine.path(), 1));
  EXPECT_EQ(runs, 1);
  // Replaced by another file: examined again.
  engine.tree.write("lib/ollama/llama-server", "#!/bin/sh\necho '  --sleep-idle-seconds N  (default: 300)'\n");
  // The new help text names 300 instead of -1, so an answer kept from the old file would be wrong
  // here; the second run shows that it was not used.
  EXPECT_FALSE(check.engineDefault(engine.path(), nowMicros() + 1'000'000));
  EXPECT_EQ(runs, 2);
}

TEST(OllamaEngineDefaultCheck, AnUntrustedEngineIsNeverRun) {
  FakeEngine engine("  --sleep-idle-seconds N  idle (default: -1)");
  int runs = 0;
  // The help text would confirm the default, so only the refused trust can make the answer false,
  // and it has to be checked before the runner is called.
  OllamaEngineDefault check([](const fs::path&) { return false; },
                            [&](const fs::path&) {
                              ++runs;
                              return std::optional<std::string>();
                            });
  EXPECT_FALSE(check.engineDefault(engine.path(), nowMicros() + 1'000'000));
  EXPECT_EQ(runs, 0);
  // The live check trusts nothing in the temporary folder either.
  EXPECT_FALSE(OllamaEngineDefault::shared().engineDefault(engine.path(), nowMicros() + 1'000'000));
}

TEST(OllamaEngineConnectionTests, AsksTheSupervisingOllamaOverAPinnedConnection) {
  FixtureTree files;
  // The body {"models":[]} is 13 bytes long. The short reply declares 20 and ends 7 bytes early,
  // and the chunked one is well formed but in an encoding that is not accepted; both have to give
  // no answer.
  files.write("ok", "HTTP/1.0 200 OK\r\nContent-Length: 13\r\n\r\n{\"models\":[]}")
      .write("chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
      .write("short", "HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\n{\"models\":[]}");
  struct Case {
    std::string reply;
    const char* acceptDelay;  // milliseconds a busy Ollama leaves the connection in its queue
    std::optional<HttpAnswer> answer;
  };
  const std::vector<Case> cases{{"ok", "0", HttpAnswer{200, "{\"models\":[]}"}},
                                {"ok", "100", HttpAnswer{200, "{\"models\":[]}"}},
                                {"chunked", "0", std::nullopt},
                                {"short", "0", std::nullopt}};
  // The fetch's second passes on a clock of the test's: however slow a loaded machine makes the
  // stand-in, only the connection's own verdict counts.
  FakeClock clock;
  for (const auto& [reply, acceptDelay, answer] : cases) {
    FakeRunnerProcess ollama({"--reply", (files.root() / reply).string(), "--accept-delay", acceptDelay});
    OllamaEngineConnection connection;
    connection.clock = &clock;
    // Residency is asked of the supervisor, so the engine's own pid and port, both 1 here, play no
    // part in the result.
    connection.server = LlamaServerProcess{.pid = 1, .port = 1, .supervisor = ollama.pid(), .supervisorPort = ollama.port()};
    EXPECT_EQ(connection.fetch(OllamaEngineConnection::Route::residency), answer) << reply;
    // Once the process is reported as no longer current, even the good reply that was accepted
    // just before must be dropped.
    connection.isCurrent = [] { return false; };
    EXPECT_EQ(connection.fetch(OllamaEngineConnection::Route::residency), std::nullopt) << reply;
  }
  OllamaEngineConnection noPort;
  // Without a supervisor port there is nowhere to send the residency question, so the result is
  // empty rather than a guess at a port.
  noPort.server = LlamaServerProcess{.pid = 1, .port = 1, .supervisor = 2};
  EXPECT_EQ(noPort.fetch(OllamaEngineConnection::Route::residency), std::nullopt);
  // An engine route goes to the engine, which must be Ollama's child named llama-server.
  FakeRunnerProcess stranger({"--name", "llama-server"});
  // A fitting name with a matching pid and port is not enough to be asked for its health.
  noPort.server = LlamaServerProcess{.pid = stranger.pid(), .port = stranger.port(), .supervisor = ::getpid(), .supervisorPort = 1};
  EXPECT_EQ(noPort.fetch(OllamaEngineConnection::Route::health), std::nullopt);
}

}  // namespace
}  // namespace vorbel
