/*
 * Plays second-by-second scenarios through AlertDecider and checks which alerts come out and when.
 * A Scene turns a second into a snapshot, Script feeds the snapshots to one decider and notes what
 * it raises, and expectFirings compares that with the expected list, using a fresh Script per
 * case. The decider carries holds, active episodes and quiet periods from one call to the next, so
 * a test that calls run again continues the same story. Several tests also read the decider's
 * maps, because a wait that was kept or reset may show in the alerts only much later.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "MonitorFixtures.h"
#include "MonitorModel/AlertDecider.h"

namespace vorbel {
namespace {

using namespace testing;
using W = FloatingPanelWarning;
using Level = MemoryPressureLevel;

// The members are filled by position, so these values have to follow the declaration order of
// AlertFlags. The warning and local AI sets are built from allCases, so a new enum case joins
// these tests without an edit here.
AlertFlags allOn() {
  constexpr auto warnings = allCases<W>();
  constexpr auto localAI = allCases<LocalAIAlert>();
  return {true, true, {warnings.begin(), warnings.end()}, {}, true,
          {localAI.begin(), localAI.end()}, true};
}

// What one second of a scenario shows; none for a second the machine sends nothing.
using Scene = std::function<MetricsSnapshot(int)>;

// Equality is defaulted so that whole lists can be compared at once, which checks the order of
// alerts within a second as well as the seconds themselves.
struct Fired {
  int at;
  std::string id;
  bool operator==(const Fired&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Fired;
// without it a failed comparison would print raw bytes.
void PrintTo(const Fired& fired, std::ostream* out) { *out << fired.at << " " << fired.id; }

class Script {
 public:
  explicit Script(AlertFlags flags = allOn()) : flags(std::move(flags)) {}

  // Evaluates seconds [from, to) once each, as the board check does after every sample.
  std::vector<Fired> run(int from, int to, const Scene& scene) {
    std::vector<Fired> fired;
    for (int t = from; t < to; ++t) {
      // The same second goes into the scene, the entry and the evaluation time, so nothing lags
      // behind within a run. Alerts of one second are kept in the order the decider returns them.
      for (const Alert& alert : decider.alerts(liveEntry(info, scene(t), t), instantAt(t), flags)) {
        fired.push_back({t, alert.notificationID()});
      }
    }
    return fired;
  }

  // Keeps its state between calls of run, and is public so that tests can look at single episodes.
  AlertDecider decider;
  // Passed to the decider anew each second, so a test can change it between two runs to play a
  // settings change.
  AlertFlags flags;
  MachineInfo info = studio();
};

// One scenario: what each second shows, how many seconds it runs and what fires when.
struct ScriptCase {
  const char* name;
  Scene scene;
  int seconds;
  std::vector<Fired> expected;
};

void expectFirings(const std::vector<ScriptCase>& cases, const AlertFlags& flags = allOn()) {
  for (const auto& c : cases) {
    // A new Script per case keeps the holds and quiet periods of one scenario out of the next.
    Script script(flags);
    EXPECT_EQ(script.run(0, c.seconds, c.scene), c.expected) << c.name;
  }
}

MetricsSnapshot temperatures(int t, std::optional<double> cpu, std::optional<double> gpu) {
  MetricsSnapshot snapshot = snapshotAt(t);
  snapshot.temperatures = TemperatureStats{cpu, gpu, {}};
  return snapshot;
}

TEST(AlertDeciderHotChip, FiresAfterAMinuteForgivingShortWarmSpellsButNotCoolOnes) {
  const double hot = 200;
  // The CPU is hot at 200, and the hold is 60 s, so heat from second 0 fires at 60. A dip to 185
  // leaves that at 60, but 179 at second 30 starts the wait again at 31 and moves it to 91. In the
  // rounding case 199.5 counts as 200, while 189.4 becomes 189 and keeps the GPU silent. In the
  // last case the second spell starts at 200 and has held long enough by 260, yet it fires at 960,
  // which is 900 s after the first alert.
  expectFirings({
      {"hot for a minute", [&](int t) { return temperatures(t, hot, 100); }, 100,
       {{60, "this-mac.hot.cpu"}}},
      {"a 5 s spell between warm and hot is forgiven",
       [&](int t) { return temperatures(t, t >= 20 && t < 25 ? 185 : hot, 100); }, 100,
       {{60, "this-mac.hot.cpu"}}},
      {"one reading below warm restarts the wait",
       [&](int t) { return temperatures(t, t == 30 ? 179 : hot, 100); }, 100,
       {{91, "this-mac.hot.cpu"}}},
      {"readings round halves away from zero",
       [&](int t) { return temperatures(t, 199.5, 189.4); }, 100, {{60, "this-mac.hot.cpu"}}},
      {"both parts, CPU first", [&](int t) { return temperatures(t, hot, 195); }, 100,
       {{60, "this-mac.hot.cpu"}, {60, "this-mac.hot.gpu"}}},
      {"a missing reading neither restarts nor ends the wait",
       [&](int t) { return temperatures(t, t >= 10 && t < 20 ? std::nullopt : std::optional(hot), 100); },
       100, {{60, "this-mac.hot.cpu"}}},
      {"no repeat within the quiet period after the alert ended",
       [&](int t) { return temperatures(t, t >= 61 && t < 200 ? 150 : hot, 100); }, 1100,
       {{60, "this-mac.hot.cpu"}, {960, "this-mac.hot.cpu"}}},
  });
}

// Forty hot seconds leave the GPU's hold under way but short of firing, so either a restart or an
// early end would change the episode.
TEST(AlertDeciderHotChip, AnUnusableGPUReadingLeavesItsEpisodeExactlyAsItWas) {
  Script script;
  script.run(0, 40, [](int t) { return temperatures(t, 100, 195); });
  // A copy, not a reference, since it has to show the state before the next evaluations. The
  // lookup with at throws if the hot seconds created no episode.
  const Episode before = script.decider.chips.at({"this-mac", ChipPart::gpu});
  // Covers not-a-number, infinity and a finite value far too large for a temperature.
  for (double unusable : {std::nan(""), HUGE_VAL, 2e12}) {
    EXPECT_TRUE(script.run(40, 41, [&](int t) { return temperatures(t, 100, unusable); }).empty());
    EXPECT_EQ(script.decider.chips.at({"this-mac", ChipPart::gpu}), before);
  }
}

MetricsSnapshot pressure(int t, std::optional<Level> level) {
  MetricsSnapshot snapshot = snapshotAt(t);
  // The fraction stays at 0.7 throughout, so only the level can make the difference between
  // scenarios.
  snapshot.memory = memoryAt(level, 0.7);
  return snapshot;
}

// Tight pressure has a hold of 30 s and critical pressure has none. A normal reading at 29 makes
// the tight wait start at 30 and fire at 60. A second critical spell from 100 on is held back
// until 900, counted from the alert at 0.
TEST(AlertDeciderMemoryPressure, FiresCriticalAtOnceAndTightAfterHalfAMinuteNeverBoth) {
  auto levels = [](std::function<std::optional<Level>(int)> at) {
    // The inner function is captured by value because the returned scene outlives this call.
    return [at](int t) { return pressure(t, at(t)); };
  };
  expectFirings({
      {"tight for half a minute", levels([](int) { return Level::warn; }), 60,
       {{30, "this-mac.memory.warn"}}},
      {"one normal reading restarts the tight wait",
       levels([](int t) { return t == 29 ? Level::normal : Level::warn; }), 100,
       {{60, "this-mac.memory.warn"}}},
      {"a reading without a level is skipped",
       levels([](int t) { return t >= 10 && t < 15 ? std::nullopt : std::optional(Level::warn); }),
       60, {{30, "this-mac.memory.warn"}}},
      {"critical at once, then tight pressure raises nothing",
       levels([](int t) {
         // Tight pressure lasts from second 2 to 41, longer than its 30 s hold, so the missing
         // second alert is due to the critical episode and not to a short spell.
         return t == 0 ? Level::normal : t == 1 ? Level::critical : t < 42 ? Level::warn : Level::normal;
       }),
       200, {{1, "this-mac.memory.critical"}}},
      {"tight again after the critical episode ended, once its own wait is over",
       levels([](int t) { return t < 5 ? Level::critical : t < 70 ? Level::normal : Level::warn; }),
       200, {{0, "this-mac.memory.critical"}, {100, "this-mac.memory.warn"}}},
      {"a second critical spell within the quiet period fires when it ends",
       levels([](int t) { return t < 5 || t >= 100 ? Level::critical : Level::normal; }), 1000,
       {{0, "this-mac.memory.critical"}, {900, "this-mac.memory.critical"}}},
  });
}

// Critical for 2 s, then tight for 40 s, leaves both episodes active although tight pressure
// raises no alert of its own after a critical one.
TEST(AlertDeciderMemoryPressure, BothEpisodesEndAMinuteAfterPressureIsNormalAgain) {
  Script script;
  script.run(0, 42, [](int t) { return pressure(t, t < 2 ? Level::critical : Level::warn); });
  auto active = [&](Level level) { return script.decider.pressures.at({"this-mac", level}).isActive; };
  // Normal readings from 42 to 101 span 59 s, one second too few to end an episode.
  script.run(42, 102, [](int t) { return pressure(t, Level::normal); });
  EXPECT_TRUE(active(Level::critical));
  EXPECT_TRUE(active(Level::warn));
  // The reading at 102 completes the 60 s since 42, and both episodes end in that same evaluation.
  script.run(102, 103, [](int t) { return pressure(t, Level::normal); });
  EXPECT_FALSE(active(Level::critical));
  EXPECT_FALSE(active(Level::warn));
}

// A disk below the low mark, and swap written fast from `swapFrom` until `swapUntil`.
MetricsSnapshot lowDisk(int t, int swapFrom, int swapUntil) {
  MetricsSnapshot snapshot = snapshotAt(t);
  // 12 GB free of 500 GB.
  snapshot.disk = DiskStats{12'000'000'000, 500'000'000'000};
  // The range is half-open, so equal bounds such as 1000 and 1000 mean that no swap is ever
  // written.
  snapshot.swapActivity = SwapActivity{t >= swapFrom && t < swapUntil ? 5e6 : 0};
  return snapshot;
}

// Panel warnings have a hold of 30 s. Swap has to be written for 10 s before it counts as growing,
// which is why the alerts in the second case come at 40. Low disk alone had stood for just those
// first 10 s, and it stays silent up to 300 even after the swap stops at 60.
TEST(AlertDeciderPanelWarnings, FireAfterHalfAMinuteAndALowDiskWithSwapRaisesOnlyTheSwapAlert) {
  expectFirings({
      {"low disk alone", [](int t) { return lowDisk(t, 1000, 1000); }, 300,
       {{30, "this-mac.panel.lowDisk"}}},
      {"low disk with growing swap, then the swap stops: no low-disk alert follows",
       [](int t) { return lowDisk(t, 0, 60); }, 300,
       {{40, "this-mac.panel.swapOnLowDisk"}, {40, "this-mac.panel.swapGrowing"}}},
      {"heat never raises an alert",
       [](int t) {
         // The strongest-looking scene, held for 300 s with every flag on, still has to give an
         // empty list: thermal pressure alone is no reason for an alert without a busy runner.
         MetricsSnapshot snapshot = snapshotAt(t);
         snapshot.thermalPressure = ThermalPressure::trapping;
         return snapshot;
       },
       300, {}},
  });
}

TEST(AlertDeciderPanelWarnings, AWarningSwitchedOffIsResetAndItsWatchKeepsFollowing) {
  AlertFlags flags = allOn();
  // The other alerts stay on, so the empty result below also shows that this scene sets off none
  // of them.
  flags.panelWarnings = {};
  Script script(flags);
  EXPECT_TRUE(script.run(0, 100, [](int t) { return lowDisk(t, 0, 100); }).empty());
  // The start of the swap writing is recorded even while no panel warning is enabled.
  EXPECT_TRUE(script.decider.panelWatches.at("this-mac").swapWritingSince.has_value());
  // Switched on at 100, the warning fires at 130. Had the watch been reset together with the
  // episode, the 10 s of writing would have to pass again and the alert would come at 140.
  script.flags.panelWarnings = {W::swapGrowing};
  // The swap has been written for 100 s already, so only the hold remains to wait for.
  EXPECT_EQ(script.run(100, 200, [](int t) { return lowDisk(t, 0, 200); }),
            (std::vector<Fired>{{130, "this-mac.panel.swapGrowing"}}));
}

// Level and thermal pressure default to harmless values, so a case names only the condition it is
// about.
MetricsSnapshot localAI(int t, bool ollamaModel, std::vector<RunnerState> runners,
                        std::optional<Level> level = Level::normal,
                        std::optional<ThermalPressure> thermal = ThermalPressure::nominal) {
  MetricsSnapshot snapshot = snapshotAt(t);
  // Without a model the Ollama stats are left out altogether instead of being sent as an empty
  // list.
  if (ollamaModel) snapshot.ollama = OllamaStats{{model("llama3:8b", 4'900'000'000)}};
  snapshot.runners = std::move(runners);
  snapshot.memory = memoryAt(level, 0.8);
  snapshot.thermalPressure = thermal;
  return snapshot;
}

TEST(AlertDeciderLocalAI, JudgesHoldersAndBusyRunnersAfterHalfAMinute) {
  AlertFlags flags = allOn();
  // The cases with tight or critical memory would otherwise raise the memory pressure alerts as
  // well and blur the lists.
  flags.memoryPressure = false;
  expectFirings(
      {
      {"Ollama with a model and an idle llama-server hold models together",
       [](int t) { return localAI(t, true, {runner(RunnerKind::llamaServer, RunnerStatus::idle)}); },
       100, {{30, "this-mac.ai.twoRunners"}}},
      {"a sleeping llama-server holds nothing",
       [](int t) {
         // Differs from the case before only in the runner's status, so that alone decides whether
         // a second holder is counted.
         return localAI(t, true, {runner(RunnerKind::llamaServer, RunnerStatus::sleeping)});
       },
       100, {}},
      {"tight memory with a model loaded",
       [](int t) { return localAI(t, true, {}, Level::warn); }, 100,
       {{30, "this-mac.ai.memoryTight"}}},
      {"tight memory without a model", [](int t) { return localAI(t, false, {}, Level::critical); },
       100, {}},
      {"a busy runner under thermal pressure",
       [](int t) {
         // The runner is generating while no model is listed, so the heat alert rests on the
         // runner's status.
         return localAI(t, false, {runner(RunnerKind::ollama, RunnerStatus::generating)},
                        Level::normal, ThermalPressure::moderate);
       },
       100, {{30, "this-mac.ai.slowedByHeat"}}},
      {"no thermal reading leaves the heat wait alone",
       [](int t) {
         // The ten seconds without a reading fall inside the 30 s hold, and the alert still comes
         // at 30; a restart at 20 would have moved it to 50.
         return localAI(t, false, {runner(RunnerKind::lmStudio, RunnerStatus::busy)}, Level::normal,
                        t >= 10 && t < 20 ? std::nullopt : std::optional(ThermalPressure::heavy));
       },
       100, {{30, "this-mac.ai.slowedByHeat"}}},
      },
      flags);
}

TEST(AlertDeciderLocalAI, NamesTheRunnersInTheBody) {
  AlertFlags flags = allOn();
  // Only this alert is enabled, so the list at the end can hold nothing else.
  flags.localAI = {LocalAIAlert::twoRunners};
  Script script(flags);
  std::vector<Alert> alerts;
  for (int t = 0; t <= 30; ++t) {
    // Each pass replaces the list, so what remains is the result of second 30, when the hold is
    // over. The runners come in mixed order and with repeats, while the body has to name each kind
    // once.
    alerts = script.decider.alerts(
        liveEntry(script.info,
                  localAI(t, true,
                          {runner(RunnerKind::lmStudio, RunnerStatus::busy),
                           runner(RunnerKind::ollama, RunnerStatus::idle),
                           runner(RunnerKind::lmStudio, RunnerStatus::idle)}),
                  t),
        instantAt(t), flags);
  }
  // Fatal on purpose, since the next line indexes the list.
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].body, "Ollama and LM Studio have models loaded on Studio.");
}

// An app that takes 50 MB more each second it is `growing`, on a machine with 5 GB free.
MetricsSnapshot growth(int t, const std::function<bool(int)>& growing) {
  std::uint64_t bytes = 1'000'000'000;
  // The total is summed again from second 1 for each call, so a scene depends only on its second.
  // With growth throughout, second 2 gives 1.1 GB.
  for (int s = 1; s <= t; ++s) bytes += growing(s) ? 50'000'000 : 0;
  MetricsSnapshot snapshot = snapshotAt(t);
  ProcessUsage app;
  app.name = "Builder";
  app.bundleID = "com.example.Builder";
  app.memoryBytes = bytes;
  ProcessStats processes;
  processes.topByMemory = {app};
  // The reading time moves with the scene, which lets a rate be worked out between readings.
  processes.readAt = wallAt(t);
  snapshot.processes = processes;
  snapshot.memory = memoryAt(Level::normal);
  return snapshot;
}

// Growth up to 33 gives flat readings at 34 and 35, so the forecast is gone before it has stood 5
// s. Growth up to 34 keeps it alive at 35, where it fires. The quiet period then runs 300 s, so
// the growth that resumes at 150 is announced at 335.
TEST(AlertDeciderMemoryGrowth, NeedsTheForecastForFiveSecondsAndThenKeepsQuietFiveMinutes) {
  AlertFlags flags = AlertFlags::allOff();
  flags.memoryGrowth = true;
  const std::string id = "this-mac.growth.com.example.Builder";
  auto growing = [](std::function<bool(int)> grows) {
    return [grows](int t) { return growth(t, grows); };
  };
  // The forecast stands from 30 s until two flat readings end it.
  expectFirings(
      {
          {"a forecast that stands 4 s raises nothing", growing([](int t) { return t <= 33; }),
           100, {}},
          {"one that stands 5 s fires", growing([](int t) { return t <= 34; }), 100, {{35, id}}},
          {"growth again within five minutes waits for the quiet period",
           growing([](int t) { return t <= 34 || t >= 150; }), 400, {{35, id}, {335, id}}},
      },
      flags);
}

// Growth up to 40 fires at 35, so the quiet period lasts until 335. The first run stops inside it
// and has to find the episode; the second goes on to 399 and has to find the table empty.
TEST(AlertDeciderMemoryGrowth, AFamilyThatStoppedLeavesTheTableAfterItsQuietPeriod) {
  AlertFlags flags = AlertFlags::allOff();
  flags.memoryGrowth = true;
  Script script(flags);
  auto growing = [](int t) { return t <= 40; };
  script.run(0, 100, [&](int t) { return growth(t, growing); });
  EXPECT_EQ(script.decider.growthEpisodes.size(), 1u);
  script.run(100, 400, [&](int t) { return growth(t, growing); });
  EXPECT_TRUE(script.decider.growthEpisodes.empty());
}

MetricsSnapshot memoryPressurePercent(int t, double percent) {
  MetricsSnapshot snapshot = snapshotAt(t);
  // The percentage becomes a fraction, and the level stays normal, so a firing here comes from the
  // number and not from the level.
  snapshot.memory = memoryAt(Level::normal, percent / 100);
  return snapshot;
}

AlertRule pressureRule(std::int64_t value, std::int64_t seconds) {
  AlertRule rule;
  // The id is fixed, so two rules made here count as the same rule with other values, which is
  // what the edit test relies on.
  rule.id = *Uuid::fromString("00000000-0000-4000-8000-000000000001");
  rule.stat = AlertRule::Stat::memoryPressure;
  rule.direction = AlertRule::Direction::above;
  rule.value = value;
  rule.seconds = seconds;
  return rule;
}

// The comparison is strict, so 50 against a value of 50 never fires. Away from 20 to 80 ends the
// episode, and the return at 81 plus the rule's 10 s gives 91, with no 900 s pause as for hot
// chips. Away only until 78 leaves the first alert standing, so no second one follows.
TEST(AlertDeciderRules, HoldForTheRulesSecondsWithoutQuietPeriod) {
  const std::string id = "this-mac.rule.00000000-0000-4000-8000-000000000001";
  auto percent = [](std::function<double(int)> at) {
    return [at](int t) { return memoryPressurePercent(t, at(t)); };
  };
  AlertFlags flags = AlertFlags::allOff();
  flags.rules = {pressureRule(50, 10)};
  expectFirings(
      {
          {"above for the rule's seconds", percent([](int) { return 62.0; }), 120, {{10, id}}},
          {"exactly at the value never fires", percent([](int) { return 50.0; }), 120, {}},
          {"fires again after a minute away and the seconds again",
           percent([](int t) { return t >= 20 && t < 81 ? 10.0 : 62.0; }), 120,
           {{10, id}, {91, id}}},
          {"a minute minus a second away keeps the alert standing",
           percent([](int t) { return t >= 20 && t < 79 ? 10.0 : 62.0; }), 120, {{10, id}}},
      },
      flags);
}

TEST(AlertDeciderRules, AnEditedRuleStartsAFreshHoldAndARemovedOneIsForgotten) {
  AlertFlags flags = AlertFlags::allOff();
  flags.rules = {pressureRule(50, 10)};
  Script script(flags);
  auto high = [](int t) { return memoryPressurePercent(t, 62); };
  EXPECT_TRUE(script.run(0, 8, high).empty());
  // The reading of 62 is above both values, so only the edit can restart the hold: a new wait from
  // 8 fires at 18, whereas the old one would have fired at 10.
  script.flags.rules = {pressureRule(55, 10)};
  const auto fired = script.run(8, 30, high);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].at, 18);
  script.flags.rules = {};
  // Rules are compared during an evaluation, so one more second has to run before the removed
  // rule's episode is gone.
  script.run(30, 31, high);
  EXPECT_TRUE(script.decider.ruleEpisodes.empty());
}

TEST(AlertDecider, EvaluatesOneSnapshotOnceWhateverTheFlags) {
  Script script;
  script.run(0, 20, [](int t) { return temperatures(t, 200, 100); });
  // A full copy, so the comparison at the end covers all the state that the decider's equality
  // looks at.
  const AlertDecider before = script.decider;
  // The snapshot of second 19 was already evaluated. It comes again at 25 with all flags off,
  // which would reset the running hold if the flags were applied before the repeat is noticed.
  const MachineEntry again = liveEntry(script.info, temperatures(19, 200, 100), 25);
  EXPECT_TRUE(script.decider.alerts(again, instantAt(25), AlertFlags::allOff()).empty());
  EXPECT_EQ(script.decider, before);
}

TEST(AlertDecider, AMachineThatWasAwayKeepsItsQuietPeriods) {
  Script script;
  auto hot = [](int t) { return temperatures(t, 200, 100); };
  EXPECT_EQ(script.run(0, 61, hot), (std::vector<Fired>{{60, "this-mac.hot.cpu"}}));
  // An offline entry that still carries its last snapshot, to show that the status decides and the
  // old heat does not count.
  MachineEntry offline{script.info, MachineStatus::offline, temperatures(60, 200, 100), instantAt(60)};
  EXPECT_TRUE(script.decider.alerts(offline, instantAt(300), allOn()).empty());
  // The episode stays in the map, though inactive, because it holds the time of the last alert;
  // the last snapshot and the panel watch are dropped.
  EXPECT_FALSE(script.decider.chips.at({"this-mac", ChipPart::cpu}).isActive);
  EXPECT_FALSE(script.decider.lastSnapshot.contains("this-mac"));
  EXPECT_FALSE(script.decider.panelWatches.contains("this-mac"));
  // Heat from 310 has held long enough at 370, but the alert at 60 keeps it quiet until 960.
  EXPECT_EQ(script.run(310, 1000, hot), (std::vector<Fired>{{960, "this-mac.hot.cpu"}}));
}

}  // namespace
}  // namespace vorbel
