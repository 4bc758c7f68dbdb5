/*
 * Drives the page's action functions against real settings and boards, checking the values they
 * return and the settings they store. The port and fit rule cases change an AppSettings kept in a
 * temporary folder, then read it back. The fit check cases pass plain inputs in and get new ones
 * out. The section cases go in stages: a board and a context become inputs, the inputs become a
 * page model, and the model decides which groups show and in what order.
 */
#include <gtest/gtest.h>

#include "MonitorModel/Settings/AIModelsPageActions.h"
#include "Platform/Base/DefaultsStore.h"
#include "tests/Support/FixtureTree.h"

namespace vorbel {
namespace {

namespace A = AIModelsPageActions;
using Section = A::Section;

// The order of the members matters: the defaults store needs the folder's path and the settings
// need the store, so each is built after what it uses and destroyed before it. A fresh one for
// each table row keeps a stored value from leaking into the next.
struct SettingsOnDisk {
  testing::FixtureTree folder;
  DefaultsStore defaults{"com.kelmora.vorbel", folder.root()};
  AppSettings settings{defaults, {"vorbel"}, "en_US"};
};

TEST(AIModelsPorts, CommitKeepsTheAcceptedPortsAndListsTheRestAsTyped) {
  struct Case {
    const char* typed;
    std::vector<std::int64_t> ports;
    std::vector<std::string> rejected;
    const char* draft;
  };
  // A repeated port is dropped without being listed as rejected, so 8080 typed twice gives one
  // 8080 and no complaint. Words are judged whole: "12ab" is refused, not read as 12, while
  // "+7000" passes as 7000. With eight ports taken, 9 and 10 are rejected although they are in
  // range.
  const Case cases[] = {
      {"8080 8080, 9000;9001", {8080, 9000, 9001}, {}, "8080, 9000, 9001"},
      {"1 2 3 4 5 6 7 8 9 10", {1, 2, 3, 4, 5, 6, 7, 8}, {"9", "10"}, "1, 2, 3, 4, 5, 6, 7, 8"},
      {"0, 65536, 8188, -5, +7000", {7000}, {"0", "65536", "8188", "-5"}, "7000"},
      {"12ab 80.5 443", {443}, {"12ab", "80.5"}, "443"},
      {"", {}, {}, ""},
      {" ,;\t ", {}, {}, ""},
  };
  for (const Case& c : cases) {
    SettingsOnDisk disk;
    // A port stored beforehand shows that a commit replaces the list instead of adding to it; the
    // blank rows must leave it empty.
    disk.settings.setExtraRunnerPorts({1234});
    const A::PortsCommit commit = A::commitPorts(disk.settings, c.typed);
    EXPECT_EQ(commit.ports, c.ports) << c.typed;
    EXPECT_EQ(commit.rejected, c.rejected) << c.typed;
    EXPECT_EQ(commit.draft, c.draft) << c.typed;
    EXPECT_EQ(disk.settings.extraRunnerPorts(), c.ports) << c.typed;
  }
}

TEST(AIModelsPorts, RejectionNoteNamesTheWordsAndTheLimits) {
  EXPECT_EQ(A::rejectionNote({}), std::nullopt);
  EXPECT_EQ(A::rejectionNote({"0", "8188"}),
            "Left out: 0, 8188. Use ports from 1 to 65535, up to 8. Vorbel never uses 8188.");
}

TEST(AIModelsFitRule, StepsAndTypedValuesStayInRange) {
  struct Case {
    const char* what;
    int tight, free;
    void (*apply)(AppSettings&, std::int64_t);
    std::int64_t by;
    int wantTight, wantFree;
  };
  // The share moves in steps of 5 between 50 and 95, and a typed value goes to the nearest step:
  // 52 becomes 50, 53 becomes 55. The free amount stays between 0 and 16. The value 1 << 40 has
  // only zeros in its low 32 bits, so narrowing it to int before clamping would give 50 instead of
  // 95.
  const Case cases[] = {
      {"share up at the top", 95, 4, A::stepTightAbove, 1, 95, 4},
      {"share down at the bottom", 50, 4, A::stepTightAbove, -1, 50, 4},
      {"share down a step", 80, 4, A::stepTightAbove, -1, 75, 4},
      {"typed 52", 80, 4, A::setTightAbove, 52, 50, 4},
      {"typed 53", 80, 4, A::setTightAbove, 53, 55, 4},
      {"typed 99", 80, 4, A::setTightAbove, 99, 95, 4},
      {"typed 12", 80, 4, A::setTightAbove, 12, 50, 4},
      {"typed beyond int", 80, 4, A::setTightAbove, std::int64_t{1} << 40, 95, 4},
      {"free down at 0", 80, 0, A::stepKeepFree, -1, 80, 0},
      {"free up a step", 80, 4, A::stepKeepFree, 1, 80, 5},
      {"typed 40 GB", 80, 4, A::setKeepFree, 40, 80, 16},
      {"typed far below", 80, 4, A::setKeepFree, -(std::int64_t{1} << 40), 80, 0},
  };
  for (const Case& c : cases) {
    SettingsOnDisk disk;
    disk.settings.setFitTightAbovePercent(c.tight);
    disk.settings.setFitKeepFreeGB(c.free);
    c.apply(disk.settings, c.by);
    EXPECT_EQ(disk.settings.fitRule(), FitRule(c.wantTight, c.wantFree)) << c.what;
  }
}

TEST(AIModelsFitRule, ResetOffersOneUndoUntilTheRuleMovesOn) {
  SettingsOnDisk disk;
  AppSettings& s = disk.settings;
  ResetUndo<FitRule> undo;
  // Resetting a rule that is already the default must leave no undo point, or the page would offer
  // an undo that changes nothing.
  A::resetFitRule(s, undo);
  EXPECT_FALSE(undo.canUndo()) << "nothing to reset";
  EXPECT_EQ(s.fitRule(), FitRule::defaultRule());

  s.setFitTightAbovePercent(90);
  s.setFitKeepFreeGB(2);
  A::resetFitRule(s, undo);
  EXPECT_EQ(s.fitRule(), FitRule::defaultRule());
  undo.didChange(s.fitRule());  // the change the reset made keeps the undo point
  ASSERT_TRUE(undo.canUndo());
  A::undoFitRuleReset(s, undo);
  EXPECT_EQ(s.fitRule(), FitRule(90, 2));
  EXPECT_FALSE(undo.canUndo());

  A::resetFitRule(s, undo);
  A::stepKeepFree(s, 1);
  undo.didChange(s.fitRule());
  EXPECT_FALSE(undo.canUndo()) << "moving a stepper after the reset forgets it";
  // Undoing without an undo point must leave the rule alone: the default of 80 and 4, stepped up
  // once, stays at 80 and 5 and does not return to 90 and 2.
  A::undoFitRuleReset(s, undo);
  EXPECT_EQ(s.fitRule(), FitRule(80, 5));
}

// Context steps move to the next power of two in the chosen direction, even from a value between
// two: 3 goes down to 2 and 5 goes up to 8. Context is held to 1 through 1024 and size to 1
// through 512, for steps and typed values alike.
TEST(AIModelsFitCheck, InputsStepAndClamp) {
  const A::CheckInputs start;
  EXPECT_EQ(start, (A::CheckInputs{8, 4}));
  EXPECT_EQ(A::stepContext({8, 1}, 1).contextK, 2);
  EXPECT_EQ(A::stepContext({8, 1024}, 1).contextK, 1024);
  EXPECT_EQ(A::stepContext({8, 3}, -1).contextK, 2);
  EXPECT_EQ(A::stepContext({8, 5}, 1).contextK, 8);
  EXPECT_EQ(A::stepContext({8, 1}, -1).contextK, 1);
  EXPECT_EQ(A::setContext({8, 4}, 5000).contextK, 1024);
  EXPECT_EQ(A::stepSize({512, 4}, 1).sizeGB, 512);
  EXPECT_EQ(A::stepSize({1, 4}, -1).sizeGB, 1);
  EXPECT_EQ(A::setSize({8, 4}, 0).sizeGB, 1);
  EXPECT_EQ(A::setSize({8, 4}, 70), (A::CheckInputs{70, 4}));
}

// Ollama appears twice here, as its own part and as an entry among the runners, so a test can tell
// whether it is counted twice. The time of 1000 seconds differs from the context's 5000, which
// shows which of the two was used.
MetricsSnapshot liveSnapshot() {
  MetricsSnapshot s;
  s.timestamp = WallTime(std::chrono::seconds(1000));
  s.memory = MemoryStats{.pressureLevel = MemoryPressureLevel::normal, .totalBytes = 64ull << 30, .usedBytes = 8ull << 30};
  s.ollama = OllamaStats{{OllamaModel{.name = "a", .sizeBytes = 4ull << 30}}};
  RunnerState ollama{.kind = RunnerKind::ollama, .status = RunnerStatus::idle};
  ollama.memory = RunnerMemory::cannotSee();
  RunnerState llama{.kind = RunnerKind::llamaServer, .status = RunnerStatus::idle,
                    .models = {OllamaModel{.name = "b", .sizeBytes = 2ull << 30}}};
  s.runners = std::vector<RunnerState>{ollama, llama};
  return s;
}

// Without a snapshot no update is applied, so the status given has no effect. The GPU working set
// is stored on the board apart from the snapshot.
MachineBoard boardWith(std::optional<MetricsSnapshot> snapshot, MachineStatus status) {
  MachineBoard board({MachineInfo::demo()}, Instant());
  if (snapshot) board.apply(MachineUpdate{MachineID::thisMac(), status, std::move(snapshot)}, Instant());
  board.setGPUWorkingSet(32ull << 30, MachineID::thisMac());
  return board;
}

TEST(AIModelsInputs, ReadOnlyALiveSampleAndTheDetails) {
  A::Context context;
  context.now = WallTime(std::chrono::seconds(5000));
  context.details = OllamaDetailsReading{.version = "0.12.6", .port = 11500, .portNote = "ignored"};

  const auto live = A::inputs(boardWith(liveSnapshot(), MachineStatus::live), context);
  EXPECT_EQ(live.now, WallTime(std::chrono::seconds(1000))) << "the sample's time";
  ASSERT_TRUE(live.memory);
  ASSERT_EQ(live.others.size(), 1u) << "Ollama's own group comes from its part, not from the others";
  EXPECT_EQ(live.others.front().kind, RunnerKind::llamaServer);
  ASSERT_TRUE(live.ollamaMemory);
  EXPECT_TRUE(live.ollamaMemory->isCannotSee());
  EXPECT_EQ(live.gpuWorkingSetBytes, 32ull << 30);
  EXPECT_EQ(live.port, 11500);
  EXPECT_EQ(live.portNote, "ignored");
  EXPECT_EQ(live.version, "0.12.6");

  // The same full snapshot is passed again, so it is the offline status, not missing data, that
  // empties the readings and makes the time fall back to the context's.
  const auto offline = A::inputs(boardWith(liveSnapshot(), MachineStatus::offline), context);
  EXPECT_EQ(offline.now, context.now);
  EXPECT_FALSE(offline.memory);
  EXPECT_FALSE(offline.ollama);
  EXPECT_TRUE(offline.others.empty());

  const auto empty = A::inputs(MachineBoard({}, Instant()), A::Context{});
  EXPECT_EQ(empty.port, AIModelsPageModel::defaultPort);
  EXPECT_FALSE(empty.gpuWorkingSetBytes);
}

TEST(AIModelsSections, TheConnectionGroupStandsThirdOnlyWhileNotWatching) {
  A::Context context;
  context.details = OllamaDetailsReading{};
  const MachineBoard board = boardWith(liveSnapshot(), MachineStatus::live);
  context.watching = false;
  const AIModelsPageModel off(A::inputs(board, context));
  EXPECT_EQ(A::sections(off, false),
            (std::vector<Section>{Section::runners, Section::connectionFirst, Section::fitRule, Section::fitCheck,
                                  Section::speedTest, Section::otherRunners, Section::gpuLimit, Section::menuBar}));
  EXPECT_FALSE(A::wantsInstalled(off));

  context.watching = true;
  const AIModelsPageModel running(A::inputs(board, context));
  EXPECT_EQ(A::sections(running, true),
            (std::vector<Section>{Section::runners, Section::loadedModels, Section::fitRule, Section::fitCheck,
                                  Section::speedTest, Section::otherRunners, Section::gpuLimit, Section::review,
                                  Section::menuBar, Section::ollamaSettings, Section::connectionLast}));
  EXPECT_TRUE(A::wantsInstalled(running));

  // A board without machines has no GPU working set, which removes that group. The context is
  // still watching, so the connection group keeps its place at the end.
  const AIModelsPageModel noSample(A::inputs(MachineBoard({}, Instant()), context));
  const auto shown = A::sections(noSample, false);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), Section::gpuLimit), 0) << "no limit read, no group";
  EXPECT_EQ(shown.back(), Section::connectionLast);
}

// Both another row's name and no ringed row at all must leave the block closed.
TEST(AIModelsStartupSettings, OnlyARingedSettingRowOpensTheBlock) {
  EXPECT_TRUE(A::opensStartupSettings("ollamaSetting.OLLAMA_MODELS"));
  EXPECT_FALSE(A::opensStartupSettings("gpuLimit"));
  EXPECT_FALSE(A::opensStartupSettings(std::nullopt));
}

}  // namespace
}  // namespace vorbel
