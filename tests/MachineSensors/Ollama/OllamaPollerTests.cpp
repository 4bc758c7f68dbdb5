/*
 * Tests the poll that asks Ollama for its loaded models, from a single pollOnce up to the poller
 * thread that repeats it, along with the timed race, the install check and the on/off switch. A
 * reading holds either the models or the reason for their absence. Time comes from a FakeClock, so
 * limits and pauses end when a test advances it. The threaded tests first wait until the other
 * side sleeps on that clock, because an earlier advance would not count toward the sleep.
 */
#include "MachineSensors/Ollama/OllamaPoller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "MachineSensors/LocalServers/TimedRace.h"
#include "MachineSensors/Sampling/FixtureTree.h"
#include "Platform/Base/FakeClock.h"

namespace vorbel {
namespace {

using testing::FixtureTree;
using Models = std::optional<std::vector<OllamaModel>>;

// Blocks until its token is cancelled, the way a read of a server that does not answer does.
Models waitForCancel(std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any never;
  std::unique_lock lock(mutex);
  // The predicate stays false and nobody notifies, so a stop request on the token is the one way
  // out of this wait.
  never.wait(lock, stop, [] { return false; });
  return std::nullopt;
}

struct PollCase {
  const char* name;
  bool watching;
  Models fetched;
  bool ruledOut;
  OllamaReading reading;
  bool turnedOffInRead = false;  // the user turns watching off while the fetch runs
};

TEST(OllamaPollOnce, GivesTheModelsOrWhyThereAreNone) {
  const std::vector<OllamaModel> loaded{{.name = "m", .sizeBytes = 3}};
  const OllamaReading off{std::nullopt, OllamaAbsence::off};
  // An answer outranks the ruled-out flag, as "loaded" shows, and an empty list is still a reading
  // with stats. Without an answer, isRuledOut picks notOllama over the install check. Watching is
  // looked at again after the fetch, so turning it off meanwhile discards even a good answer.
  const std::vector<PollCase> cases{
      {"off", false, loaded, false, off},
      {"loaded", true, loaded, true, {OllamaStats{loaded}, std::nullopt}},
      {"nothing loaded", true, std::vector<OllamaModel>{}, false, {OllamaStats{}, std::nullopt}},
      {"not answering", true, std::nullopt, false, {std::nullopt, OllamaAbsence::commandNotRunning}},
      {"another server", true, std::nullopt, true, {std::nullopt, OllamaAbsence::notOllama}},
      {"answered after turning off", true, loaded, false, off, true},
      {"not answering after turning off", true, std::nullopt, false, off, true},
  };
  FakeClock clock;
  for (const PollCase& c : cases) {
    int fetches = 0, absenceChecks = 0;
    std::atomic<bool> watching = c.watching;
    OllamaPoller::PollConfiguration configuration;
    configuration.isWatching = [&] { return watching.load(); };
    configuration.absence = [&] {
      ++absenceChecks;
      return OllamaAbsence::commandNotRunning;
    };
    configuration.isRuledOut = [&] { return c.ruledOut; };
    configuration.fetch = [&](std::stop_token) {
      ++fetches;
      if (c.turnedOffInRead) watching = false;
      return c.fetched;
    };
    EXPECT_EQ(OllamaPoller::pollOnce(configuration, clock), c.reading) << c.name;
    // The expected count uses the case's starting value, since a fetch may have switched the live
    // flag off by now.
    EXPECT_EQ(fetches, c.watching ? 1 : 0) << c.name;
    if (c.reading.absence == OllamaAbsence::off) {
      EXPECT_EQ(absenceChecks, 0) << c.name;  // nothing probed once watching is off
    }
    EXPECT_EQ(clock.sleeperCount(), 0u) << c.name;  // the timer ended with the poll
  }
}

TEST(OllamaPollOnce, AReadThatRunsPastTheLimitCountsAsNoAnswer) {
  FakeClock clock;
  OllamaPoller::PollConfiguration configuration;
  configuration.isWatching = [] { return true; };
  configuration.absence = [] { return OllamaAbsence::appNotRunning; };
  configuration.isRuledOut = [] { return false; };
  std::atomic<bool> readEnded = false;
  // Obeys the stop but still returns a list, which shows that the poll goes by the limit and not
  // by whether a value came back.
  configuration.fetch = [&](std::stop_token stop) {
    waitForCancel(stop);
    readEnded = true;
    return Models(std::vector<OllamaModel>{});  // an answer that came too late is dropped
  };
  OllamaReading reading;
  std::thread poll([&] { reading = OllamaPoller::pollOnce(configuration, clock); });
  ASSERT_TRUE(clock.waitForSleepers(1));
  // The limit is one second: at 999 ms the read is still running, and one more millisecond cancels
  // it.
  clock.advance(std::chrono::milliseconds(999));
  EXPECT_FALSE(readEnded);
  clock.advance(std::chrono::milliseconds(1));
  poll.join();
  // The join has returned, so this shows that the poll waited for the cancelled read to finish
  // instead of leaving it behind.
  EXPECT_TRUE(readEnded);
  EXPECT_EQ(reading, (OllamaReading{std::nullopt, OllamaAbsence::appNotRunning}));
  EXPECT_EQ(clock.sleeps().front().tolerance, Duration::zero());
}

TEST(RaceAgainstClock, EndsOnlyWhenBothSidesHaveEnded) {
  FakeClock clock;
  std::atomic<bool> release = false, operationEnded = false;
  // The outer optional tells whether the race has returned at all, the inner one whether the
  // operation won it.
  std::optional<std::optional<int>> result;
  std::thread race([&] {
    result = raceAgainstClock(
        std::chrono::seconds(1),
        [&](std::stop_token stop) {
          waitForCancel(stop);
          while (!release) std::this_thread::yield();  // slow to stop
          operationEnded = true;
          return 7;
        },
        clock);
  });
  ASSERT_TRUE(clock.waitForSleepers(1));
  clock.advance(std::chrono::seconds(1));
  while (clock.sleeperCount() != 0) std::this_thread::yield();
  // The timer is gone from the clock, but the operation is held back by release, so nothing can
  // have been stored yet. This also keeps the read of result free of a clash with the other
  // thread.
  EXPECT_FALSE(result.has_value());  // still waiting for the operation
  release = true;
  race.join();
  EXPECT_TRUE(operationEnded);
  // The 7 is dropped because it came after the limit.
  EXPECT_EQ(*result, std::nullopt);
}

TEST(RaceAgainstClock, TheCallersStopEndsTheRaceWithNothing) {
  FakeClock clock;
  std::stop_source caller;
  std::optional<std::optional<Models>> result;
  std::thread race([&] { result = raceAgainstClock(std::chrono::seconds(1), waitForCancel, clock, caller.get_token()); });
  ASSERT_TRUE(clock.waitForSleepers(1));
  // The clock is never advanced here, so the caller's token alone can end the wait. The empty
  // value checked below is the race's own, distinct from the empty Models that waitForCancel
  // returns.
  caller.request_stop();
  race.join();
  EXPECT_EQ(*result, std::nullopt);
}

TEST(OllamaPollerInstall, TellsWhatIsInstalled) {
  struct Case {
    std::vector<std::string> files;
    OllamaAbsence absence;
    bool ollamaListens = false;  // the user's Ollama found on the port, though it did not answer
  };
  // A service file, system-wide or in the user's home, gives appNotRunning even next to a binary.
  // A bare binary gives commandNotRunning, and so does a listening Ollama with no trace on disk,
  // which therefore never reads as notInstalled.
  const std::vector<Case> cases{
      {{}, OllamaAbsence::notInstalled},
      {{}, OllamaAbsence::commandNotRunning, true},
      {{"etc/systemd/system/ollama.service"}, OllamaAbsence::appNotRunning, true},
      {{"etc/systemd/system/ollama.service"}, OllamaAbsence::appNotRunning},
      {{"home/me/.config/systemd/user/ollama.service", "usr/bin/ollama"}, OllamaAbsence::appNotRunning},
      {{"usr/local/bin/ollama"}, OllamaAbsence::commandNotRunning},
      {{"home/me/.local/bin/ollama"}, OllamaAbsence::commandNotRunning},
      {{"usr/bin/ollama.txt"}, OllamaAbsence::notInstalled},
  };
  for (const Case& c : cases) {
    FixtureTree tree;
    tree.folder("home/me");
    for (const std::string& file : c.files) {
      tree.write(file, "#");
      // The binary must be executable to count, as the case after the loop shows with a file that
      // can just be read.
      std::filesystem::permissions(tree.root() / file, std::filesystem::perms::owner_all);
    }
    // The home is given as /home/me yet its files are found inside the tree, so it is looked up
    // beneath the root passed first.
    EXPECT_EQ(OllamaPoller::absenceFromInstall(tree.root(), std::filesystem::path("/home/me"),
                                               [&] { return c.ollamaListens; }),
              c.absence)
        << (c.files.empty() ? "nothing" : c.files.front()) << (c.ollamaListens ? ", listening" : "");
  }
  FixtureTree notExecutable;
  notExecutable.write("usr/local/bin/ollama", "#");
  std::filesystem::permissions(notExecutable.root() / "usr/local/bin/ollama", std::filesystem::perms::owner_read);
  EXPECT_EQ(OllamaPoller::absenceFromInstall(notExecutable.root()), OllamaAbsence::notInstalled);
}

TEST(OllamaSwitchTests, CountsRealChangesOnly) {
  OllamaSwitch ollamaSwitch;
  EXPECT_EQ(ollamaSwitch.state(), (OllamaSwitch::State{true, 0}));
  ollamaSwitch.set(true);
  EXPECT_EQ(ollamaSwitch.state().changes, 0u);
  ollamaSwitch.set(false);
  ollamaSwitch.set(true);
  // Off and on again ends in the same position but counts two changes, so comparing counts reveals
  // a flip that comparing positions would miss.
  EXPECT_EQ(ollamaSwitch.state(), (OllamaSwitch::State{true, 2}));
  EXPECT_FALSE(OllamaSwitch(false).isOn());
}

TEST(OllamaPollerSchedule, PollsFiveSecondsApartFromEachStart) {
  FakeClock clock;
  const Instant built = clock.now();
  std::mutex mutex;
  std::vector<Instant> starts;
  std::atomic<int> polls = 0;
  OllamaPoller poller(
      [&](std::stop_token) {
        std::lock_guard lock(mutex);
        starts.push_back(clock.now());
        // The third poll starts at 10 s and ends at 17 s, past its successor's due time of 15 s.
        // The fourth starts at once, and the next deadline is counted from that start: 17 + 5 = 22
        // s.
        if (starts.size() == 3) clock.advance(std::chrono::seconds(7));  // a poll that overruns
        ++polls;
        return OllamaReading{std::nullopt, OllamaAbsence::notInstalled};
      },
      clock);
  EXPECT_EQ(poller.waitForFirstPoll({}), (OllamaReading{std::nullopt, OllamaAbsence::notInstalled}));
  ASSERT_TRUE(clock.waitForSleepers(1));
  EXPECT_EQ(clock.sleeps().back().deadline, built + std::chrono::seconds(5));
  clock.advance(std::chrono::seconds(5));
  while (polls < 2 || clock.sleeperCount() == 0) std::this_thread::yield();
  // The loop above waits for the count and for a sleeper, so the second poll is over and its pause
  // is pending before time moves on.
  clock.advance(std::chrono::seconds(5));  // third poll, overruns by 7 s; the fourth follows at once
  while (polls < 4 || clock.sleeperCount() == 0) std::this_thread::yield();
  std::lock_guard lock(mutex);
  const std::vector<Instant> expected{built, built + std::chrono::seconds(5), built + std::chrono::seconds(10),
                                      built + std::chrono::seconds(17)};
  EXPECT_EQ(starts, expected);
  EXPECT_EQ(clock.sleeps().back().deadline, built + std::chrono::seconds(22));
}

TEST(OllamaPollerSchedule, ReleasingThePollerDuringASleepEndsItWithoutAnotherPoll) {
  FakeClock clock;
  std::atomic<int> polls = 0;
  {
    // The inner scope destroys the poller while it sleeps; the clock and the counter are declared
    // outside because its thread uses them until then.
    OllamaPoller poller([&](std::stop_token) { ++polls; return OllamaReading{}; }, clock);
    poller.waitForFirstPoll({});
    ASSERT_TRUE(clock.waitForSleepers(1));
  }
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(clock.sleeperCount(), 0u);
}

}  // namespace
}  // namespace vorbel
