/*
 * Runs AppModel against fake sources, two fake clocks and a hand-driven executor that stands in
 * for the main thread. A source's update is handed to the executor, and only when the test runs
 * that work does it reach the board, the history and the board handlers. Time moves only when a
 * test advances the clock, which also wakes the stale check and the GPU limit refresh. The order
 * of send, wait, run and check therefore matters in nearly every test, and the later ones add
 * saving and loading of history files.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <future>

#include "ModelFakes.h"
#include "MonitorFixtures.h"
#include "MonitorModel/AppModel.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/TempFolder.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using testing::instantAt;
using testing::snapshotAt;
using testing::studio;
using testing::TempFolder;
using testing::wallAt;
using testing::FakeSource;
using testing::runPosted;

// A snapshot with a reading the history keeps, so its minutes have something to summarise.
MetricsSnapshot reading(double t, MachineID id = MachineID::thisMac()) {
  // The machine id goes into the snapshot as well, so updates for a machine other than this one
  // have to pass it here too.
  MetricsSnapshot snapshot = snapshotAt(t, std::move(id));
  snapshot.temperatures = TemperatureStats{150, 140, {}};
  return snapshot;
}

// Builds one model at a time on shared fakes. Two handlers write their names to calls, so a test
// sees both how often the handlers ran and in which order.
class AppModelTest : public ::testing::Test {
 protected:
  AppModel& make(std::vector<std::shared_ptr<FakeSource>> sources,
                 AppModel::HistoryFileFor historyFile = [](const std::string&) {
                   // By default a machine gets no history file, so nothing is loaded or saved
                   // unless a test passes its own function.
                   return std::nullopt;
                 }) {
    sources_ = sources;
    AppModel::Sources plain(sources.begin(), sources.end());
    // Calling make again destroys the previous model and puts a new one in its place, so a
    // reference from an earlier call must not be used afterwards.
    model_.emplace(std::move(plain), std::move(historyFile), clock, executor, wall,
                   [] { return std::string("UTC"); });
    model_->onBoardChange([this] { calls.push_back("first"); });
    model_->onBoardChange([this] { calls.push_back("second"); });
    return *model_;
  }
  std::shared_ptr<FakeSource> source(std::string id = "this-mac",
                                     std::optional<std::string> historyName = std::nullopt) {
    return std::make_shared<FakeSource>(studio(MachineID{std::move(id)}), std::move(historyName));
  }
  // Looks at the board as it is now. The id has to be on the board, since the result is
  // dereferenced without a check.
  const MachineEntry& entry(std::string id) { return *model_->board().entry(MachineID{std::move(id)}); }
  // Advances the fake clock to or past the stale check's deadline, waits until the check has
  // gone back to sleep and runs what it posted on waking; returns how much that was.
  std::size_t advanceAndRun(Duration step) {
    // Counted before the clock moves; counted afterwards, the check's next sleep might already be
    // included and the wait below would expect one too many.
    const std::size_t slept = clock.sleeps().size();
    clock.advance(step);
    EXPECT_TRUE(clock.waitForSleeps(slept + 1));
    return executor.runUntilIdle();
  }
  // Advances the fake clock a second, before the stale check's deadline, and has `from` send
  // the reading of that second.
  void sendASecondLater(FakeSource& from, int second) {
    // The clock moves first, so that the reading is heard at its own second.
    clock.advance(1s);
    from.sendLive(second);
    runPosted(executor);
  }

  FakeClock clock{instantAt(0)};
  FakeWallClock wall{wallAt(0)};
  ManualExecutor executor;
  std::vector<std::string> calls;
  std::vector<std::shared_ptr<FakeSource>> sources_;
  // Declared last, so it is destroyed first, while the clocks and the executor it works with still
  // exist.
  std::optional<AppModel> model_;
};

// The board order and the histories are there before start; starting adds the handler calls, the
// waiting status and the stale check.
TEST_F(AppModelTest, StartingBuildsTheBoardAndCallsEachHandlerOnceAndASecondStartDoesNothing) {
  AppModel& model = make({source("a"), source("b")});
  EXPECT_FALSE(model.isRunning());
  EXPECT_EQ(model.board().order(), (std::vector<MachineID>{{"a"}, {"b"}}));
  EXPECT_EQ(model.histories().size(), 2u);
  model.start();
  EXPECT_TRUE(model.isRunning());
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(entry("a").status, MachineStatus::waiting);
  model.start();
  EXPECT_EQ(calls.size(), 2u);
  // The check goes to sleep in its own time, so the test waits for that before counting the
  // sleeps. A second check from the second start would show as another sleep.
  ASSERT_TRUE(clock.waitForSleepers(1));
  EXPECT_EQ(clock.sleeps().size(), 1u) << "one stale check";
}

TEST_F(AppModelTest, EachUpdateIsAppliedRecordedAndAnnouncedToTheHandlersInOrder) {
  auto a = source("a");
  AppModel& model = make({a, source("b")});
  model.start();
  calls.clear();
  // Moves the clock off its starting point, so that the time last heard, 0.3 s, cannot be mistaken
  // for the time of the start.
  clock.advance(300ms);

  int boardNotices = 0;
  // The first function reads the board and so registers interest in it; the second counts the
  // notices that it changed.
  withObservationTracking([&] { (void)model.board(); }, [&] { ++boardNotices; });
  a->send({MachineID{"a"}, MachineStatus::live, reading(1, MachineID{"a"})});
  runPosted(executor);
  EXPECT_EQ(entry("a").status, MachineStatus::live);
  EXPECT_EQ(entry("a").lastHeardAt, instantAt(0.3));
  EXPECT_EQ(entry("a").snapshot, reading(1, MachineID{"a"}));
  // One update leads to one entry in the live history, one notice and one call per handler.
  EXPECT_EQ(model.history(MachineID{"a"})->live().timestamps().count(), 1u);
  EXPECT_EQ(boardNotices, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(AppModelTest, UpdatesTheBoardIgnoresStillReachEveryHandlerAndRecordNothing) {
  auto a = source("a");
  AppModel& model = make({a});
  model.start();
  // The cases run on the same model one after another, so the one that really changes the status
  // comes last. The first two expect the machine to be waiting as before.
  const struct {
    const char* name;
    MachineUpdate update;
    MachineStatus expected;
  } cases[] = {
      {"a machine no source reports", {MachineID{"elsewhere"}, MachineStatus::live, reading(1)},
       MachineStatus::waiting},
      {"live without a snapshot", {MachineID{"a"}, MachineStatus::live, std::nullopt},
       MachineStatus::waiting},
      {"another status without a snapshot", {MachineID{"a"}, MachineStatus::notSetUp, std::nullopt},
       MachineStatus::notSetUp},
  };
  for (const auto& c : cases) {
    calls.clear();
    // The counter and the tracking are set up afresh for each case, so each has to produce its own
    // single notice.
    int boardNotices = 0;
    withObservationTracking([&] { (void)model.board(); }, [&] { ++boardNotices; });
    a->send(c.update);
    runPosted(executor);
    EXPECT_EQ(entry("a").status, c.expected) << c.name;
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"})) << c.name;
    EXPECT_EQ(boardNotices, 1) << c.name;
    // Even the accepted status change leaves the history empty, because there is no snapshot to
    // record.
    EXPECT_EQ(model.history(MachineID{"a"})->live().timestamps().count(), 0u) << c.name;
  }
}

TEST_F(AppModelTest, TwoSourcesOfOneMachineShareTheFirstSourcesStoreButEachIsDrained) {
  std::vector<std::string> names;
  auto first = source("m", "m-first");
  auto second = source("m", "m-second");
  AppModel& model = make({first, second}, [&](const std::string& name) -> std::optional<HistoryFile> {
    names.push_back(name);
    return std::nullopt;
  });
  // The file function is asked once, with the first source's name; the second source brings no
  // store of its own.
  EXPECT_EQ(names, std::vector<std::string>{"m-first"});
  EXPECT_EQ(model.histories().size(), 1u);
  model.start();
  first->send({MachineID{"m"}, MachineStatus::live, reading(1, MachineID{"m"})});
  // The first reading is handled before the second is sent, so both are recorded and the shared
  // store ends up with two.
  runPosted(executor);
  second->send({MachineID{"m"}, MachineStatus::live, reading(2, MachineID{"m"})});
  runPosted(executor);
  EXPECT_EQ(model.history(MachineID{"m"})->live().timestamps().count(), 2u);
  EXPECT_EQ(model.madeUpMachines(), std::set<MachineID>{MachineID{"m"}});
}

TEST_F(AppModelTest, UpdatesThatComeWhileTheMainThreadIsBusyLeaveOnlyTheNewestToHandle) {
  auto a = source("a");
  AppModel& model = make({a});
  model.start();
  calls.clear();
  a->send({MachineID{"a"}, MachineStatus::live, reading(1, MachineID{"a"})});
  a->send({MachineID{"a"}, MachineStatus::live, reading(2, MachineID{"a"})});
  EXPECT_EQ(executor.pendingCount(), 1u) << "one drain waits, whatever came meanwhile";
  executor.runUntilIdle();
  EXPECT_EQ(entry("a").snapshot, reading(2, MachineID{"a"}));
  // The first reading was replaced before it was handled, so it is missing from the history as
  // well as from the board.
  EXPECT_EQ(model.history(MachineID{"a"})->live().timestamps().count(), 1u);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

  // Running the drain has to clear the mark that one is waiting; otherwise this update would never
  // be handed over.
  a->send({MachineID{"a"}, MachineStatus::live, reading(3, MachineID{"a"})});
  EXPECT_EQ(executor.runUntilIdle(), 1u) << "the next update is told of again";
  EXPECT_EQ(entry("a").snapshot, reading(3, MachineID{"a"}));
}

TEST_F(AppModelTest, OnlyMachinesWhoseHistoryNameDiffersAreMadeUp) {
  EXPECT_TRUE(make({source("this-mac")}).madeUpMachines().empty());
  // This replaces the model of the line before. The second machine's history name, demo-mock,
  // differs from its id, demo, and that is what marks it as made up.
  EXPECT_EQ(make({source("this-mac"), source("demo", "demo-mock")}).madeUpMachines(),
            std::set<MachineID>{MachineID{"demo"}});
}

TEST_F(AppModelTest, AnEndedStreamMarksItsMachineOfflineUnlessTheModelWasStopped) {
  auto a = source("a");
  auto b = source("b");
  AppModel& model = make({a, b});
  model.start();
  calls.clear();
  a->finish();
  runPosted(executor);
  EXPECT_EQ(entry("a").status, MachineStatus::offline);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  // One ended stream takes only its own machine offline; the model goes on with the others.
  EXPECT_TRUE(model.isRunning());

  model.stop();
  EXPECT_FALSE(model.isRunning());
  // The same ending after stop has to leave the machine as it was, still waiting.
  b->finish();
  executor.runUntilIdle();
  EXPECT_EQ(entry("b").status, MachineStatus::waiting);
}

TEST_F(AppModelTest, AnUpdateHandedOverBeforeStopOrTheModelsEndIsDropped) {
  auto a = source("a");
  AppModel& model = make({a});
  model.start();
  a->sendLive(1);
  // Makes sure the update is already queued when stop is called, which is the case under test.
  ASSERT_TRUE(executor.waitForWork());  // handed over, not yet handled
  model.stop();
  executor.runUntilIdle();
  EXPECT_EQ(entry("a").status, MachineStatus::waiting);

  model.start();
  // Clears whatever the restart has queued, so that the wait below can only be met by the new
  // update.
  executor.runUntilIdle();
  a->sendLive(2);
  ASSERT_TRUE(executor.waitForWork());
  // Ends the model while its work is still in the queue. That work has to notice this when it
  // runs, and from here on the model reference is no longer valid.
  model_.reset();
  // Cleared after the model's end, so only calls made by the leftover work could show up.
  calls.clear();
  executor.runUntilIdle();
  EXPECT_TRUE(calls.empty());
}

TEST_F(AppModelTest, TheStaleCheckWakesWhenAMachineCanFirstTurnStaleAndSpeaksOnlyOfChanges) {
  AppModel& model = make({source("a")});
  model.start();
  calls.clear();
  ASSERT_TRUE(clock.waitForSleepers(1));
  // A machine that has never been heard counts from the start, so at 0 the first moment of silence
  // is second 5.
  EXPECT_EQ(clock.sleeps().front(), (FakeClock::Sleep{instantAt(5), 1s})) << "waiting since the start";

  int boardNotices = 0;
  withObservationTracking([&] { (void)model.board(); }, [&] { ++boardNotices; });
  // A late wake-up: the next period counts from the instant read on waking.
  EXPECT_EQ(advanceAndRun(6s), 1u);
  // The check woke at 6 instead of 5, and the next deadline is 2.5 s after that, at 8.5.
  EXPECT_EQ(clock.sleeps().back().deadline, instantAt(8.5));
  EXPECT_EQ(entry("a").status, MachineStatus::offline);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(boardNotices, 1);

  calls.clear();
  // Reaches 8.5 exactly. The only machine is already offline, so the check goes back to sleep for
  // 5 s, until 13.5, without posting anything.
  EXPECT_EQ(advanceAndRun(2500ms), 0u) << "no machine can turn stale: nothing to check";
  EXPECT_EQ(clock.sleeps().back(), (FakeClock::Sleep{instantAt(13.5), 1s})) << "looks again at most 5 s later";
  EXPECT_TRUE(calls.empty());
}

// The sample tick checks for silence, so while readings come the stale check's wake-ups post
// nothing to the main thread, and they are 5 s apart; it still fires once they stop.
TEST_F(AppModelTest, WhileReadingsComeTheStaleCheckPostsNothingAndItFiresOnceTheyStop) {
  auto a = source("a");
  make({a}).start();
  ASSERT_TRUE(clock.waitForSleepers(1));
  // Four readings, all before the first deadline at 5, leave the machine last heard at 4.
  for (int second = 1; second <= 4; ++second) sendASecondLater(*a, second);
  // Reaches the deadline at 5, where the machine has been silent for just 1 s. The next look is
  // set to 4 plus 5, at 9, the first moment it could turn stale.
  EXPECT_EQ(advanceAndRun(1s), 0u) << "heard 1 s ago";
  EXPECT_EQ(clock.sleeps().back(), (FakeClock::Sleep{instantAt(9), 1s})) << "heard last at 4 s";
  EXPECT_EQ(entry("a").status, MachineStatus::live);
  EXPECT_EQ(advanceAndRun(4s), 1u) << "silent for 5 s";
  EXPECT_EQ(entry("a").status, MachineStatus::offline);
}

TEST_F(AppModelTest, AMachineFallenSilentTurnsOfflineOnAnotherMachinesReading) {
  auto b = source("b");
  make({source("a"), b}).start();
  ASSERT_TRUE(clock.waitForSleepers(1));
  // Brings the clock to 5 while only b reports; a has no reading at all, so its silence is counted
  // from the start.
  for (int second = 1; second <= 5; ++second) sendASecondLater(*b, second);
  EXPECT_EQ(entry("a").status, MachineStatus::offline) << "never heard in the 5 s since the start";
  EXPECT_EQ(entry("b").status, MachineStatus::live);
}

TEST_F(AppModelTest, TheGPULimitIsStoredOnceSurvivesRestartsAndCanBeCleared) {
  AppModel& model = make({source("this-mac")});
  model.start();
  // 48 GiB. The ull suffix makes the shift 64 bits wide, as a plain int could not hold the result.
  const std::uint64_t limit = 48ull << 30;
  auto refresh = [&](std::optional<std::uint64_t> read) {
    calls.clear();
    bool done = false;
    // The reader gets its value by copy, while done is captured by reference, so the posted work
    // has to run before this function returns.
    model.refreshGPUWorkingSet([read] { return read; }, [&] { done = true; });
    runPosted(executor);
    EXPECT_TRUE(done);
  };

  refresh(limit);
  EXPECT_EQ(entry("this-mac").info.chip.gpuWorkingSetBytes, limit);
  EXPECT_EQ(calls.size(), 2u);
  refresh(limit);
  EXPECT_TRUE(calls.empty()) << "the same limit again changes nothing";
  refresh(std::nullopt);
  EXPECT_TRUE(calls.empty()) << "nothing read keeps the limit";
  EXPECT_EQ(entry("this-mac").info.chip.gpuWorkingSetBytes, limit);

  // The new source brings a fresh machine description, so the limit seen below must have been
  // carried over by the model.
  model.restart({source("this-mac")});
  executor.runUntilIdle();
  EXPECT_EQ(entry("this-mac").info.chip.gpuWorkingSetBytes, limit);

  calls.clear();
  // Setting no limit directly does clear it, unlike a refresh that reads nothing.
  model.setGPUWorkingSet(std::nullopt, MachineID::thisMac());
  EXPECT_EQ(entry("this-mac").info.chip.gpuWorkingSetBytes, std::nullopt);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(AppModelTest, TheApplicationsRefreshReadsAtOnceThenEveryMinute) {
  AppModel& model = make({source("this-mac")});
  // Atomic because the reader may be called from another thread while the test changes the value.
  std::atomic<std::uint64_t> next{1000};
  // The model was never started, so this refresh works independently of the sources and the stale
  // check.
  model.startGPUWorkingSetRefresh([&] { return std::optional<std::uint64_t>(next.load()); });
  runPosted(executor);
  EXPECT_EQ(entry("this-mac").info.chip.gpuWorkingSetBytes, 1000u);
  ASSERT_TRUE(clock.waitForSleepers(1));
  // The first read came at 0, so the next is due at 60.
  EXPECT_EQ(clock.sleeps().back(), (FakeClock::Sleep{instantAt(60), 10s}));
  next = 2000;
  clock.advance(60s);
  runPosted(executor);
  EXPECT_EQ(entry("this-mac").info.chip.gpuWorkingSetBytes, 2000u);
  // The reader refers to a local variable that ends before the model does, so the refresh has to
  // stop before this test returns.
  model.stopGPUWorkingSetRefresh();
}

TEST_F(AppModelTest, WithNothingToSaveTheQuitWaitReturnsAtOnce) {
  AppModel& model = make({source("this-mac")});
  model.start();
  model.stop();
  // No history file was given, so there is no save to wait for, and waiting on the empty list
  // counts as done.
  const auto saves = model.flushHistories();
  EXPECT_TRUE(saves.empty());
  EXPECT_TRUE(AppModel::waitForFlushes(saves));
}

TEST_F(AppModelTest, AtQuitASlowSaveFinishesAndReleasesItsLockWithoutTheMainThread) {
  TempFolder folder;
  std::promise<void> release;
  // Shared, so that each call of the write function can wait on its own copy, even if the save
  // writes in several pieces.
  std::shared_future<void> released = release.get_future().share();
  auto a = source("this-mac");
  AppModel& model = make({a}, [&](const std::string& name) -> std::optional<HistoryFile> {
    HistoryFile file(folder / ("history-" + name + ".bin"));
    file.setWriteCallForTesting([released](int fd, const void* data, std::size_t size) {
      // Holds the save until the test lets it go, then does the real write, so the file can be
      // checked at the end.
      released.wait();
      return ::write(fd, data, size);
    });
    return file;
  });
  model.start();
  runPosted(executor);  // loading the saved history (there is none) ends on the main thread
  ASSERT_EQ(model.history(MachineID::thisMac())->loadState(), HistoryStore::LoadState::loaded);
  for (double t : {1.0, 2.0}) {
    a->send({MachineID::thisMac(), MachineStatus::live, reading(t)});
    runPosted(executor);
  }

  // The model is stopped before the flush, in the order of a quit, so no new reading comes in
  // during the save.
  model.stop();
  const auto saves = model.flushHistories();
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_FALSE(AppModel::waitForFlushes(saves, 1ms)) << "the save is held back";
  // From here the save has to finish without the executor being run, as at quit the main thread is
  // blocked in the wait.
  release.set_value();
  EXPECT_TRUE(AppModel::waitForFlushes(saves, 10s));
  EXPECT_TRUE(std::filesystem::exists(folder / "history-this-mac.bin"));
  EXPECT_EQ(executor.runUntilIdle(), 0u) << "nothing waited for the main thread";
}

TEST_F(AppModelTest, ARestartLoadsTheNewStoresOnlyAfterTheOldOnesSaved) {
  TempFolder folder;
  // The same name gives the same path, so the store made by the restart reads the file that the
  // old store writes.
  auto fileFor = [&](const std::string& name) -> std::optional<HistoryFile> {
    return HistoryFile(folder / ("history-" + name + ".bin"));
  };
  auto a = source("this-mac");
  AppModel& model = make({a}, fileFor);
  model.start();
  runPosted(executor);
  // Leaves one reading that exists only in memory; the restart has to save it before anything can
  // be loaded from the file.
  a->send({MachineID::thisMac(), MachineStatus::live, reading(1)});
  runPosted(executor);
  const auto old = model.history(MachineID::thisMac());

  model.restart({source("this-mac")});
  const auto fresh = model.history(MachineID::thisMac());
  EXPECT_NE(fresh, old);
  // The load starts once the old store's save is in, and ends on the main thread.
  while (fresh->loadState() != HistoryStore::LoadState::loaded && executor.waitForWork()) {
    // The wait can give up, which ends the loop, so a load that never finishes shows as a failure
    // in the check below instead of a hang.
    executor.runUntilIdle();
  }
  EXPECT_EQ(fresh->loadState(), HistoryStore::LoadState::loaded);
  // The new source has sent nothing, so a minute in this store can only have come from the file.
  EXPECT_FALSE(fresh->minutes().isEmpty()) << "the old store's minute was saved first";
}

}  // namespace
}  // namespace vorbel
