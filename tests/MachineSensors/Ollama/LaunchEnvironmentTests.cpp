/*
 * Checks how Ollama's settings are read from the environment it was launched with, and the program
 * runner. A lookup yields an Output, the text and exit status a command printing one variable
 * would give; text() accepts or refuses it, and read() sorts the answers into values and failures.
 * Lookups come from a function given by the test, a process's environment block, or a unit shown
 * by a fake systemd on a private bus. The runner is tried on real system programs, for literal
 * arguments, exact environment, exit status and limits on time and output.
 */
#include <gtest/gtest.h>

#include <map>

#include "MachineSensors/Ollama/Linux/ProgramRun.h"
#include "MachineSensors/Ollama/OllamaEnvironment.h"
#include "Support/FakeSystemd.h"
#include "Support/PrivateBus.h"
#include "Support/ScopedEnvironment.h"

namespace vorbel {
namespace {

using Output = OllamaEnvironment::Output;
using testing::FakeSystemd;
using testing::FakeUnit;
using testing::FixtureTree;
using testing::PrivateBus;
using testing::ScopedEnvironment;

// One trailing newline is taken off, then what is left must be a non-empty printable line from a
// command that ended with status 0. "q8_0\n\n" fails because a newline remains after the first is
// removed. Spaces are kept as they are, a no-break space included, while a tab is refused; 1024
// letters pass and 1025 do not.
TEST(OllamaEnvironmentOutput, KeepsOnlyOneShortPrintableLine) {
  struct Case {
    std::string output;
    std::int32_t status;
    std::optional<std::string> text;
  };
  const std::vector<Case> cases{
      {"q8_0\n", 0, "q8_0"},
      {"q8_0", 0, "q8_0"},
      {"  spaced  \n", 0, "  spaced  "},
      {"q8_0\n\n", 0, std::nullopt},
      {"", 0, std::nullopt},
      {"\n", 0, std::nullopt},
      {"a\tb\n", 0, std::nullopt},
      {"a\u00A0b\n", 0, "a\u00A0b"},
      {"a\u200Bb\n", 0, std::nullopt},  // a zero-width space is a format character
      {"a\u200Eb\n", 0, std::nullopt},
      {"caf\xc3\xa9\n", 0, "caf\xc3\xa9"},
      {"caf\xe9\n", 0, std::nullopt},  // not UTF-8
      {"q8_0\n", 1, std::nullopt},
      {std::string(1024, 'a') + "\n", 0, std::string(1024, 'a')},
      {std::string(1025, 'a') + "\n", 0, std::nullopt},
  };
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  for (const Case& c : cases) EXPECT_EQ((Output{c.output, c.status}.text()), c.text) << c.output;
}

// There are three outcomes. A usable line is a value; empty output or a lone newline with status 0
// means not set and appears in neither set; an unusable line, a non-zero status or no answer is a
// failure.
TEST(OllamaEnvironment, SortsEachSettingIntoValuesOrFailures) {
  const std::map<std::string, std::optional<Output>> answers{
      {"OLLAMA_KEEP_ALIVE", Output{"10m\n", 0}},
      {"OLLAMA_MAX_LOADED_MODELS", Output{"", 0}},
      {"OLLAMA_NUM_PARALLEL", Output{"\n", 0}},
      {"OLLAMA_FLASH_ATTENTION", Output{"1\n\n", 0}},
      {"OLLAMA_KV_CACHE_TYPE", Output{"q8_0\n", 3}},
      {"OLLAMA_CONTEXT_LENGTH", std::nullopt},
      {"OLLAMA_MODELS", Output{"/data/models\n", 0}},
  };
  // The lookup throws for a name not in the map, so the test also fails if read() asks for a
  // variable not listed above.
  const OllamaEnvironment environment([&](std::string_view name) { return answers.at(std::string(name)); });
  const OllamaSettingsReading reading = environment.read();
  const std::map<OllamaSetting, std::string> values{{OllamaSetting::keepAlive, "10m"},
                                                    {OllamaSetting::modelsFolder, "/data/models"}};
  const std::set<OllamaSetting> failed{OllamaSetting::flashAttention, OllamaSetting::kvCacheType,
                                       OllamaSetting::contextLength};
  EXPECT_EQ(reading.values, values);
  EXPECT_EQ(reading.failed, failed);

  // When no lookup gives an answer, the result equals the reading for an environment that could
  // not be read.
  const OllamaEnvironment broken([](std::string_view) { return std::nullopt; });
  EXPECT_EQ(broken.read(), OllamaSettingsReading::unreadable());
}

TEST(OllamaEnvironment, FindsAVariableInAProcessEnvironment) {
  const std::string block("PATH=/bin\0OLLAMA_HOSTX=no\0OLLAMA_HOST=0.0.0.0:9\0OLLAMA_HOST=second\0", 60);
  // The name must match up to the equals sign, so OLLAMA_HOSTX is passed over. Of two entries with
  // the same name the first one counts here, unlike in a systemd unit, where the later assignment
  // wins.
  EXPECT_EQ(OllamaEnvironment::fromEnvironBlock(block, "OLLAMA_HOST"), (Output{"0.0.0.0:9\n", 0}));
  // A missing variable gives empty output, while one set to nothing gives a bare newline. Both
  // have status 0, since the block itself could be read.
  EXPECT_EQ(OllamaEnvironment::fromEnvironBlock(block, "OLLAMA_MODELS"), (Output{"", 0}));
  EXPECT_EQ(OllamaEnvironment::fromEnvironBlock(std::string("OLLAMA_HOST=\0", 13), "OLLAMA_HOST"),
            (Output{"\n", 0}));
}

// Ollama's unit as the system's and the user's systemd show it, on private buses.
TEST(OllamaEnvironment, ReadsTheSystemdUnitsEnvironmentFromTheSystemElseTheUser) {
  struct Case {
    const char* what;
    // An empty optional means no manager answers on that bus; notFound below means a manager
    // answers but does not have the unit.
    std::optional<FakeUnit> system, user;
    std::string name;
    Output expected;
  };
  const FakeUnit notFound{.loadState = "not-found"};
  // The user's manager counts only once the system's has said it lacks the unit. Without a system
  // manager the result is status 1 even though the user has a unit, so a system that cannot be
  // asked is not mistaken for one without Ollama.
  const std::vector<Case> cases{
      {"the system's unit, a later assignment winning",
       FakeUnit{.environment = {"OLLAMA_HOST=0.0.0.0:9", "OLLAMA_HOSTX=no", "BROKEN", "OLLAMA_HOST=second"}},
       FakeUnit{.environment = {"OLLAMA_HOST=user"}}, "OLLAMA_HOST", {"second\n", 0}},
      {"the system's unit without the variable", FakeUnit{.environment = {"OLLAMA_MODELS=/srv"}}, std::nullopt,
       "OLLAMA_HOST", {}},
      {"the user's unit when the system has none", notFound,
       FakeUnit{.environment = {"OLLAMA_MODELS=/srv/my models"}}, "OLLAMA_MODELS", {"/srv/my models\n", 0}},
      {"no unit anywhere", notFound, notFound, "OLLAMA_HOST", {}},
      {"no unit and no user manager", notFound, std::nullopt, "OLLAMA_HOST", {}},
      {"no system manager", std::nullopt, FakeUnit{.environment = {"OLLAMA_HOST=user"}}, "OLLAMA_HOST", {"", 1}},
  };
  FixtureTree systemFolder, sessionFolder;
  PrivateBus systemBus(systemFolder), sessionBus(sessionFolder);
  const ScopedEnvironment system("DBUS_SYSTEM_BUS_ADDRESS", systemBus.socketAddress());
  const ScopedEnvironment session("DBUS_SESSION_BUS_ADDRESS", sessionBus.socketAddress());
  for (const Case& c : cases) {
    // Declared inside the loop so that the managers of one case are gone from the shared buses
    // before the next case begins.
    std::optional<FakeSystemd> systemManager, userManager;
    if (c.system) systemManager.emplace(systemBus.address(), "ollama.service", *c.system);
    if (c.user) userManager.emplace(sessionBus.address(), "ollama.service", *c.user);
    EXPECT_EQ(OllamaEnvironment::systemd().getenv(c.name), c.expected) << c.what;
  }
}

// The arguments reach the program as they stand: echo prints the dollar sign and the semicolon,
// because nothing expands or splits them.
TEST(ProgramRun, RunsAFixedProgramWithoutAShell) {
  ProgramRun run;
  run.path = "/bin/echo";
  run.arguments = {"$HOME", "; rm -rf /"};
  const auto result = runProgram(run);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->output, "$HOME ; rm -rf /\n");
  EXPECT_TRUE(result->succeeded());

  run.path = "echo";  // never looked up on PATH
  EXPECT_EQ(runProgram(run), std::nullopt);
  run.path = "/nonexistent/program";
  EXPECT_EQ(runProgram(run), std::nullopt);
}

TEST(ProgramRun, GivesTheEnvironmentAndStatusAsTheyAre) {
  ProgramRun run;
  run.path = "/usr/bin/env";
  // An explicit empty list gives the program no variables at all, not even those of the test, so
  // env prints nothing.
  run.environment = std::vector<std::string>{};
  auto result = runProgram(run);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->output, "");
  run.environment = std::vector<std::string>{"ONLY=this"};
  EXPECT_EQ(runProgram(run)->output, "ONLY=this\n");

  // Starting from a fresh request drops the environment set above.
  run = ProgramRun{};
  run.path = "/bin/sh";  // a shell as the program itself, to give an exit status
  run.arguments = {"-c", "exit 3"};
  result = runProgram(run);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->exited);
  EXPECT_EQ(result->status, 3);
  EXPECT_FALSE(result->succeeded());
}

TEST(ProgramRun, KillsAProgramAtItsLimits) {
  ProgramRun run;
  run.path = "/bin/sleep";
  run.arguments = {"30"};
  // The limit of 20 ms is far below the 30 seconds the program would sleep, so the run ends by
  // being killed and has no exit status of its own.
  run.timeLimit = std::chrono::milliseconds(20);
  auto result = runProgram(run);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->killed);
  EXPECT_FALSE(result->exited);
  EXPECT_FALSE(result->succeeded());

  run = ProgramRun{};
  run.path = "/usr/bin/yes";
  run.outputCap = 1000;
  // The program writes without end, so the output cap must be what stops it; the time limit is
  // only long enough not to come first. Exactly the 1000 allowed bytes are kept.
  run.timeLimit = std::chrono::seconds(30);
  result = runProgram(run);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->outputCut);
  EXPECT_EQ(result->output.size(), 1000u);
  EXPECT_FALSE(result->succeeded());
}

}  // namespace
}  // namespace vorbel
