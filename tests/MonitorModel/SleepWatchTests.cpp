/*
 * Exercises SleepWatch on its own, without a model: willSleep records why a sleep matters, and
 * didWake turns that record into an alert and clears it. The table runs one sleep and one wake per
 * case, covering the wording, the time zone, the choice between runner and CPU, and the limits
 * below which nothing is reported. The second test covers the cases where willSleep must record
 * nothing or must leave an earlier record alone.
 */
#include <gtest/gtest.h>

#include "MonitorFixtures.h"
#include "MonitorModel/SleepWatch.h"
#include "Platform/Base/Rfc3339.h"

namespace vorbel {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// The text must be a valid time, because the parsed optional is dereferenced without a check.
WallTime time(std::string_view text) { return *Rfc3339::parseWholeSeconds(text); }

// Both cores carry the same load, so the machine's figure equals that load however the two are
// combined: 0.25 has to read as 25%.
CPUStats cpuAt(double load) {
  CPUStats cpu;
  cpu.cores = {{0, CoreType::performanceCore, load, std::nullopt},
               {1, CoreType::efficiencyCore, load, std::nullopt}};
  return cpu;
}

// This machine, live, with its latest reading taken at `readAt`.
MachineEntry busy(WallTime readAt, std::optional<double> cpuLoad,
                  std::vector<RunnerState> runners = {}) {
  MetricsSnapshot snapshot;
  snapshot.timestamp = readAt;
  snapshot.machineID = MachineID::thisMac();
  // With no load given the snapshot has no CPU stats at all, which differs from a load of zero.
  if (cpuLoad) snapshot.cpu = cpuAt(*cpuLoad);
  snapshot.runners = std::move(runners);
  return {studio(), MachineStatus::live, snapshot, instantAt(0)};
}

TEST(SleepWatch, TellsHowLongTheMachineSleptAndWhatTheSleepInterrupted) {
  const WallTime evening = time("2024-11-14T23:10:00Z");
  const WallTime morning = time("2024-11-15T07:45:00Z");
  // In UTC this is Friday 01:05, the same day as the wake. New York is five hours behind, so there
  // it is Thursday 20:05, and the same sleep then names two weekdays.
  const WallTime night = time("2024-11-15T01:05:00Z");
  const auto generating = runner(RunnerKind::ollama, RunnerStatus::generating);
  // A working runner is named before the CPU is considered, so a load of 0.1 does not matter
  // beside one. Idle and sleeping runners do not count as work. The CPU is then named from a load
  // of 0.25 upwards, while 0.24 gives no alert. A reading 5 s old is still used; one 31 s old is
  // not.
  const struct {
    const char* name;
    MachineEntry entry;
    WallTime sleep;
    WallTime wake;
    std::string zone;
    std::optional<std::string> body;
  } cases[] = {
      {"over midnight, weekdays named", busy(evening - 5s, 0.1, {generating}), evening, morning,
       "UTC", "Asleep Thu 23:10 to Fri 07:45. Ollama was generating when it slept."},
      {"within one day, times only", busy(night, 0.1, {generating}), night, morning, "UTC",
       "Asleep 01:05 to 07:45. Ollama was generating when it slept."},
      {"days follow the zone", busy(night, 0.1, {generating}), night, morning, "America/New_York",
       "Asleep Thu 20:05 to Fri 02:45. Ollama was generating when it slept."},
      {"a runner reading a prompt",
       busy(night, 0.1, {runner(RunnerKind::lmStudio, RunnerStatus::processingPrompt)}), night,
       morning, "UTC", "Asleep 01:05 to 07:45. LM Studio was reading a prompt when it slept."},
      {"the runner that matters most",
       busy(night, 0.1,
            {runner(RunnerKind::lmStudio, RunnerStatus::idle),
             runner(RunnerKind::llamaServer, RunnerStatus::busy)}),
       night, morning, "UTC", "Asleep 01:05 to 07:45. llama-server was busy when it slept."},
      {"a quarter-busy CPU", busy(night, 0.25), night, morning, "UTC",
       "Asleep 01:05 to 07:45. The CPU was at 25% when it slept."},
      {"an idle runner leaves it to the CPU",
       busy(night, 0.6, {runner(RunnerKind::ollama, RunnerStatus::idle)}), night, morning, "UTC",
       "Asleep 01:05 to 07:45. The CPU was at 60% when it slept."},
      {"a sleeping runner and a quiet CPU", busy(night, 0.24, {runner(RunnerKind::ollama, RunnerStatus::sleeping)}),
       night, morning, "UTC", std::nullopt},
      {"no CPU reading", busy(night, std::nullopt), night, morning, "UTC", std::nullopt},
      {"a reading 31 s old", busy(night - 31s, 0.9), night, morning, "UTC", std::nullopt},
      {"a wake not after the sleep", busy(night, 0.9), night, night, "UTC", std::nullopt},
  };
  for (const auto& c : cases) {
    SleepWatch watch;
    watch.willSleep(c.entry, c.sleep, true);
    const auto alert = watch.didWake(c.wake, c.zone);
    // The record must be gone after the wake even when no alert came of it, or it would block the
    // next sleep.
    EXPECT_FALSE(watch.pending) << c.name;
    // This has to stop the test on a mismatch, since the body is dereferenced below as soon as
    // there is an alert.
    ASSERT_EQ(alert.has_value(), c.body.has_value()) << c.name;
    if (!alert) continue;
    EXPECT_EQ(alert->body, *c.body) << c.name;
    EXPECT_EQ(alert->title, "Sleep cut work short");
    EXPECT_EQ(alert->notificationID(), "this-mac.sleep");
  }
}

TEST(SleepWatch, RecordsNothingWhenSwitchedOffNotLiveOrAlreadyWaiting) {
  const WallTime night = time("2024-11-15T01:05:00Z");
  SleepWatch watch;
  // The last argument is the switch. The entry is live, fresh and at 90% load, so only the switch
  // can keep it from being recorded.
  watch.willSleep(busy(night, 0.9), night, false);
  EXPECT_FALSE(watch.pending);

  MachineEntry offline = busy(night, 0.9);
  offline.status = MachineStatus::offline;
  watch.willSleep(offline, night, true);
  EXPECT_FALSE(watch.pending);

  watch.willSleep(busy(night, 0.9), night, true);
  // A second sleep without a wake between them is ignored: the start stays at the first time and
  // the load at 0.9, not 0.5.
  watch.willSleep(busy(night + 60s, 0.5), night + 60s, true);
  ASSERT_TRUE(watch.pending);
  EXPECT_EQ(watch.pending->since, night);
  EXPECT_EQ(watch.pending->cause, (Alert::SleepCause{Alert::SleepCause::CPU{0.9}}));
  // A watch that never saw a sleep has nothing to report at a wake.
  EXPECT_FALSE(SleepWatch().didWake(night + 1h, "UTC"));
}

}  // namespace
}  // namespace vorbel
