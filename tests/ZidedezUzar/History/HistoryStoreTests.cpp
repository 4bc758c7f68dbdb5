#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "HistorySnapshots.h"
#include "Platform/Base/Log.h"
#include "Platform/Base/TempFolder.h"
#include "Platform/Base/WallClock.h"
#include "ZidedezUzar/History/HistoryLock.h"
#include "ZidedezUzar/History/HistoryStore.h"

namespace vorbel {
namespace {

namespace fs = std::filesystem;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using testing::at;
using testing::cpuTempSnapshot;
using testing::TempFolder;

const SeriesKey temp(SeriesKey::Case::cpuDieF);
// 2024-03-11 12:00:00 UTC, the day after the United States moved its clocks forward.
const WallTime noon = at(1'710'158'400'000);

class HistoryStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<HistoryStore> makeStore(std::optional<HistoryFile> file,
                                          HistoryStore::DayBefore dayBefore = {}) {
    if (!dayBefore) dayBefore = HistoryStore::dayBeforeIn("");
    return std::make_unique<HistoryStore>(MachineID::thisMac(), std::move(file),
                                          [this] { return clock.now(); }, std::move(dayBefore),
                                          &main);
  }
  HistoryFile file() const { return HistoryFile(folder / "history-this-mac.bin"); }

  void load(HistoryStore& store) {
    bool done = false;
    store.loadSaved([&] { done = true; });
    store.waitForBackgroundWorkForTesting();
    main.runUntilIdle();
    ASSERT_TRUE(done);
    store.waitForBackgroundWorkForTesting();  // copies kept aside when the load ends
  }
  // One sample a second over `count` minutes from the clock's time; the clock follows.
  void recordMinutes(HistoryStore& store, int count, double value = 100) {
    for (int s = 0; s < count * 60; ++s) {
      store.record(cpuTempSnapshot(clock.now(), value));
      clock.advance(seconds(1));
    }
  }
  static void wait(const std::optional<HistoryStore::Completion>& completion) {
    if (completion) completion->wait();
  }
  static long linesWith(const LogCapture& log, std::string_view fragment) {
    const auto lines = log.lines();
    return std::count_if(lines.begin(), lines.end(), [&](const LogLine& line) {
      return line.message.find(fragment) != std::string::npos;
    });
  }

  TempFolder folder;
  FakeWallClock clock{noon};
  ManualExecutor main;
};

// What a save killed between creating and renaming its temporary file left is removed once this
// copy holds the history's lock; the history itself loads.
TEST_F(HistoryStoreTest, LoadingRemovesWhatInterruptedSavesLeft) {
  ASSERT_FALSE(file().save(MinuteHistory()));
  const fs::path left = folder / ".history-this-mac.bin.tmp-Ab3xY9";
  testing::writeBytes(left, "half a history");
  fs::last_write_time(left, fs::file_time_type::clock::now() - hours(1));
  auto store = makeStore(file());
  load(*store);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(file().path()));
}

// A new history is the user's alone; one an earlier version left readable to everyone is made
// so when this copy takes its lock at start, with what lies beside it.
TEST_F(HistoryStoreTest, TheHistoryIsReadableByTheUserAlone) {
  const auto mode = [](const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
  };
  const fs::path history = folder / "Vorbel";
  const HistoryFile file(history / "history-this-mac.bin");
  ASSERT_FALSE(file.save(MinuteHistory()));
  EXPECT_EQ(mode(history), 0700u);
  EXPECT_EQ(mode(file.path()), 0600u);

  const fs::path other = history / "history-this-mac-mock.bin";
  testing::writeBytes(other, "another machine's history");
  for (const fs::path& path : {file.path(), other}) fs::permissions(path, fs::perms(0644));
  fs::permissions(history, fs::perms(0755));
  auto store = makeStore(file);
  load(*store);
  EXPECT_EQ(mode(history), 0700u);
  EXPECT_EQ(mode(file.path()), 0600u);
  EXPECT_EQ(mode(other), 0600u);
  EXPECT_EQ(mode(file.lockPath()), 0600u);
}

TEST_F(HistoryStoreTest, RecordingClosesEachMinuteWhenTheNextBegins) {
  auto store = makeStore(std::nullopt);
  store->record(cpuTempSnapshot(noon, 10));
  store->record(cpuTempSnapshot(noon + seconds(30), 20));
  EXPECT_EQ(store->minuteRevision(), 0);
  store->record(cpuTempSnapshot(noon + seconds(30), 99));  // same time: ignored
  EXPECT_EQ(store->revision(), 2);

  store->record(cpuTempSnapshot(noon + seconds(60), 30));
  EXPECT_EQ(store->minuteRevision(), 1);
  clock.set(noon + seconds(61));
  EXPECT_EQ(store->lastMinutes(1, temp)[0].stat, (MinuteStat{15, 10, 20}));

  // A gap leaves its minutes without buckets; a minute without values adds nothing.
  store->record(cpuTempSnapshot(noon + minutes(4), std::nullopt));
  store->record(cpuTempSnapshot(noon + minutes(5), 5));
  EXPECT_EQ(store->minuteRevision(), 2);
  clock.set(noon + minutes(5));
  const auto samples = store->lastMinutes(5, temp);
  EXPECT_EQ(samples[0].stat, (MinuteStat{15, 10, 20}));
  EXPECT_EQ(samples[1].stat, (MinuteStat{30, 30, 30}));
  for (int i = 2; i < 5; ++i) EXPECT_EQ(samples[i].stat, std::nullopt);
  EXPECT_TRUE(store->lastMinutes(0, temp).empty());
}

// A step of a few seconds back is ignored, as any sample not newer than the newest. A clock set
// back further would leave the live charts empty until it caught up: the live tier starts again
// from the new time, after the running minute has been closed into the minute tier.
TEST_F(HistoryStoreTest, AClockSetBackRestartsTheLiveTierAfterClosingTheRunningMinute) {
  LogCapture log;
  auto store = makeStore(std::nullopt);
  store->record(cpuTempSnapshot(noon + seconds(20), 10));
  store->record(cpuTempSnapshot(noon + seconds(30), 20));
  store->record(cpuTempSnapshot(noon + seconds(21), 99));  // nine seconds back: ignored
  EXPECT_EQ(store->revision(), 2);
  EXPECT_EQ(store->live().timestamps().count(), 2u);
  EXPECT_EQ(store->minuteRevision(), 0);

  const WallTime setBack = noon - hours(1);
  store->record(cpuTempSnapshot(setBack, 30));
  EXPECT_EQ(store->revision(), 3);
  EXPECT_EQ(store->minuteRevision(), 1);
  ASSERT_EQ(store->minutes().minutes().count(), 1u);
  EXPECT_EQ(store->minutes().minutes()[0], MinuteHistory::minute(noon));
  clock.set(setBack);
  EXPECT_EQ(store->lastSecondValues(2, temp), (std::vector<std::optional<double>>{std::nullopt, 30}));
  EXPECT_TRUE(log.contains("history", "The clock went back by 3630 s"));

  // Recording goes on from there.
  store->record(cpuTempSnapshot(setBack + seconds(1), 40));
  EXPECT_EQ(store->live().timestamps().count(), 2u);
}

TEST_F(HistoryStoreTest, EveryTenthClosedMinuteIsSavedAndReadBackByTheNextStart) {
  {
    auto store = makeStore(file());
    load(*store);
    recordMinutes(*store, 10);
    store->waitForBackgroundWorkForTesting();
    EXPECT_FALSE(fs::exists(file().path()));  // nine closed so far
    recordMinutes(*store, 1);
    store->waitForBackgroundWorkForTesting();
    EXPECT_EQ(file().load(false).history->minutes().count(), 10u);
    wait(store->flush());
  }
  auto next = makeStore(file());
  load(*next);
  EXPECT_EQ(next->minutes().minutes().count(), 11u);  // the flush saved the running minute
  EXPECT_EQ(next->minuteRevision(), 1);
  EXPECT_EQ(next->lastMinutes(1, temp)[0].stat, (MinuteStat{100, 100, 100}));
}

TEST_F(HistoryStoreTest, MinutesClosedWhileLoadingJoinTheLoadedHistory) {
  MinuteHistory saved;
  saved.append(MinuteHistory::minute(noon) - 30, {{temp, {1, 1, 1}}});
  ASSERT_FALSE(file().save(saved));

  auto store = makeStore(file());
  store->loadSaved();
  recordMinutes(*store, 11);  // ten minutes close while the load is still on its way
  EXPECT_EQ(store->loadState(), HistoryStore::LoadState::loading);
  store->waitForBackgroundWorkForTesting();
  main.runUntilIdle();
  EXPECT_EQ(store->loadState(), HistoryStore::LoadState::loaded);
  EXPECT_EQ(store->minutes().minutes().count(), 11u);
  store->waitForBackgroundWorkForTesting();  // the save that loading set off
  EXPECT_EQ(file().load(false).history->minutes().count(), 11u);
}

TEST_F(HistoryStoreTest, FlushAnswers) {
  EXPECT_FALSE(makeStore(std::nullopt)->flush());

  auto unsaved = makeStore(file());
  EXPECT_FALSE(unsaved->flush());  // never loaded: never saves, lock closed at once
  HistoryLock other(file());
  EXPECT_TRUE(other.acquire());
  other.close();

  auto store = makeStore(file());
  load(*store);
  recordMinutes(*store, 1);
  store->record(cpuTempSnapshot(clock.now(), 7));
  const auto completion = store->flush();
  ASSERT_TRUE(completion);
  completion->wait();
  EXPECT_TRUE(HistoryLock(file()).acquire());  // released
  // The flushed minute is final: a later sample in it cannot replace it.
  store->record(cpuTempSnapshot(clock.now() + seconds(1), 1000));
  store->flush();
  EXPECT_EQ(file().load(false).history->minutes().count(), 2u);
}

TEST_F(HistoryStoreTest, ASecondStoreOnTheSameFileWritesNothingUntilItTakesTheLockOver) {
  auto first = makeStore(file());
  load(*first);
  recordMinutes(*first, 11);
  first->waitForBackgroundWorkForTesting();

  LogCapture log;
  auto second = makeStore(file());
  load(*second);  // read-only
  EXPECT_EQ(second->minutes().minutes().count(), 10u);
  EXPECT_TRUE(log.contains("history", "another copy of the app holds it"));
  clock.advance(minutes(30));
  recordMinutes(*second, 11);
  second->waitForBackgroundWorkForTesting();
  EXPECT_EQ(file().load(false).history->minutes().count(), 10u);  // the first one's file

  recordMinutes(*first, 1);
  wait(first->flush());  // writes its newest minutes, releases the lock
  const auto firstFile = file().load(false).history;
  recordMinutes(*second, 10);
  second->waitForBackgroundWorkForTesting();
  EXPECT_TRUE(log.contains("history", "history-this-mac.lock taken: history saves again"));
  const auto merged = file().load(false).history;
  ASSERT_TRUE(merged);
  // The first copy's file stands where both hold minutes; the second's newer ones follow it
  // (nine minutes closed since the first copy's last one).
  EXPECT_EQ(merged->minutes().count(), firstFile->minutes().count() + 9);
  EXPECT_EQ(merged->minutes()[0], firstFile->minutes()[0]);
  EXPECT_EQ(merged->minutes().newest(), MinuteHistory::minute(clock.now()) - 2);  // before the running one
  wait(second->flush());
}

TEST_F(HistoryStoreTest, ABadFileIsSetAsideAndReplacedByTheNextSave) {
  testing::writeBytes(file().path(), "VRBH garbage");
  LogCapture log;
  auto store = makeStore(file());
  load(*store);
  EXPECT_TRUE(store->minutes().isEmpty());
  EXPECT_EQ(testing::readBytes(file().quarantinePath()), "VRBH garbage");
  // The log says where the file went and what the user sees.
  EXPECT_TRUE(log.contains("history", "set aside as " + file().quarantinePath().string()));
  EXPECT_TRUE(log.contains("history", "the charts start empty"));
  recordMinutes(*store, 11);
  store->waitForBackgroundWorkForTesting();
  EXPECT_TRUE(file().load(false).history);
}

TEST_F(HistoryStoreTest, ABadFileThatCannotBeSetAsideIsNeverSavedOver) {
  testing::writeBytes(file().path(), "VRBH garbage");
  fs::create_directories(file().quarantinePath() / "taken");  // setting it aside fails
  LogCapture log;
  auto store = makeStore(file());
  load(*store);
  recordMinutes(*store, 11);
  store->waitForBackgroundWorkForTesting();
  EXPECT_EQ(testing::readBytes(file().path()), "VRBH garbage");
  EXPECT_TRUE(log.contains("history", "still cannot be read: not saved over it"));

  // Once it can be set aside, the next save does so and writes the history.
  fs::remove_all(file().quarantinePath());
  recordMinutes(*store, 10);
  wait(store->flush());
  EXPECT_EQ(testing::readBytes(file().quarantinePath()), "VRBH garbage");
  EXPECT_TRUE(file().load(false).history);
}

TEST_F(HistoryStoreTest, AFileThatCannotBeReadIsNeverSavedOver) {
  fs::create_directory(file().path());  // unreadable, whatever our permissions
  LogCapture log;
  auto store = makeStore(file());
  load(*store);
  recordMinutes(*store, 11);
  store->waitForBackgroundWorkForTesting();
  EXPECT_TRUE(fs::is_directory(file().path()));
  EXPECT_FALSE(fs::exists(file().quarantinePath()));
  EXPECT_TRUE(log.contains("history", "still cannot be read: not saved over it"));

  // Once it reads again, its content is merged and written.
  fs::remove(file().path());
  MinuteHistory older;
  older.append(MinuteHistory::minute(noon) - 60, {{temp, {1, 1, 1}}});
  ASSERT_FALSE(file().save(older));
  recordMinutes(*store, 10);
  wait(store->flush());
  const auto written = file().load(false).history;
  ASSERT_TRUE(written);
  EXPECT_EQ(written->minutes()[0], MinuteHistory::minute(noon) - 60);
  EXPECT_EQ(written->minutes().count(), 1u + 21u);
}

TEST_F(HistoryStoreTest, BucketsFarInTheFutureAreDroppedAtLoadSoRecordingGoesOn) {
  MinuteHistory saved;
  const std::int64_t now = MinuteHistory::minute(noon);
  saved.append(now - 5, {{temp, {1, 1, 1}}});
  saved.append(now + 60, {{temp, {2, 2, 2}}});       // an hour ahead: kept
  saved.append(now + 3 * 1440, {{temp, {3, 3, 3}}});  // three days ahead: dropped
  ASSERT_FALSE(file().save(saved));
  LogCapture log;
  auto store = makeStore(file());
  load(*store);
  EXPECT_EQ(store->minutes().minutes().count(), 2u);
  EXPECT_TRUE(log.contains("history", "more than a day ahead of the clock"));
  // The clock may be the one that is wrong: what the file held is kept beside it.
  EXPECT_TRUE(log.contains("history", file().aheadCopyPath().string()));
  const auto kept = HistoryFile(file().aheadCopyPath()).load(false).history;
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->minutes().count(), 3u);
  wait(store->flush());
  EXPECT_EQ(HistoryFile(file().aheadCopyPath()).load(false).history->minutes().count(), 3u)
      << "saving the history leaves the copy as it was";

  // The clock is still wrong at the next start, which drops another bucket far ahead: the
  // first copy, with what the file first held, stays.
  MinuteHistory again = file().load(false).history.value();
  again.append(now + 4 * 1440, {{temp, {4, 4, 4}}});
  ASSERT_FALSE(file().save(again));
  auto next = makeStore(file());
  load(*next);
  EXPECT_EQ(HistoryFile(file().aheadCopyPath()).load(false).history, again);
  EXPECT_EQ(HistoryFile(file().aheadCopyPath().string() + ".1").load(false).history, kept);
  wait(next->flush());
}

// A clock set back by less than a day leaves the newest saved minute ahead of it: minutes are
// refused until the clock passes it. That is said once, with the time recording starts again.
TEST_F(HistoryStoreTest, MinutesRefusedBehindTheNewestSavedOneAreLoggedOnce) {
  MinuteHistory saved;
  const std::int64_t now = MinuteHistory::minute(noon);
  saved.append(now + 30, {{temp, {1, 1, 1}}});  // 12:30, from the clock before it was set back
  ASSERT_FALSE(file().save(saved));
  LogCapture log;
  auto store = makeStore(file());
  load(*store);
  recordMinutes(*store, 40);
  const auto lines = log.lines();
  const auto refusals = std::count_if(lines.begin(), lines.end(), [](const LogLine& line) {
    return line.message.find("minutes are not recorded") != std::string::npos;
  });
  EXPECT_EQ(refusals, 1);
  EXPECT_TRUE(log.contains("history", "minutes are not recorded until 2024-03-11 12:31 UTC"));
  // Nothing stored changes: 12:31 to 12:38 are recorded after the saved 12:30.
  EXPECT_EQ(store->minutes().minutes().count(), 1u + 8u);
  EXPECT_EQ(store->minutes().minutes()[0], now + 30);
  wait(store->flush());
}

// A quit and a start within one minute: the last run saved that minute's first part, which
// stands; the clock is right, so nothing is said about it, and the next minutes are recorded.
TEST_F(HistoryStoreTest, AStartWithinTheLastSavedMinuteRecordsOnQuietly) {
  MinuteHistory saved;
  const std::int64_t now = MinuteHistory::minute(noon);
  saved.append(now, {{temp, {1, 1, 1}}});
  ASSERT_FALSE(file().save(saved));
  LogCapture log;
  auto store = makeStore(file());
  load(*store);
  recordMinutes(*store, 3);
  EXPECT_FALSE(log.contains("history", "minutes are not recorded"));
  EXPECT_EQ(store->minutes().minutes().count(), 2u);  // the saved minute and 12:01; 12:02 runs on
  EXPECT_EQ(store->lastMinutes(3, temp)[0].stat, (MinuteStat{1, 1, 1}));
  wait(store->flush());
}

// A clock set forward by days ages every saved minute out of the two-day window at once. The
// history as it was just before is kept aside before anything is saved over the file; the
// minute or two that age out as time goes on make no copy.
TEST_F(HistoryStoreTest, APruneOfMostMinutesAtOnceKeepsTheHistoryAsItWas) {
  MinuteHistory saved;
  const std::int64_t now = MinuteHistory::minute(noon);
  for (std::int64_t m = now - 100; m < now; ++m) saved.append(m, {{temp, {1, 1, 1}}});
  struct Case {
    const char* name;
    WallTime clockAtStart;
    std::size_t minutesLeft;
    bool copied;
  };
  for (const Case& c : {Case{"forty minutes age out", noon + hours(48) - minutes(60), 60, false},
                        Case{"three days ahead", noon + hours(72), 0, true}}) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(file().save(saved));
    fs::remove(file().prunedCopyPath());
    LogCapture log;
    clock.set(c.clockAtStart);
    auto store = makeStore(file());
    load(*store);
    EXPECT_EQ(store->minutes().minutes().count(), c.minutesLeft);
    EXPECT_EQ(fs::exists(file().prunedCopyPath()), c.copied);
    EXPECT_EQ(log.contains("history", file().prunedCopyPath().string()), c.copied);
    if (c.copied) {
      const auto copy = file().prunedCopy();
      ASSERT_TRUE(copy);
      EXPECT_EQ(copy->columns(), saved.columns());
      EXPECT_EQ(copy->hours().hours().count(), 2u) << "with the hours rolled up at the start";
    }
    wait(store->flush());
  }
}

// The same while running: the copy, written on the worker before the save that would write the
// pruned history over the file, holds the minutes not saved yet too.
TEST_F(HistoryStoreTest, AClockSetForwardWhileRunningKeepsTheHistoryAsItWas) {
  auto store = makeStore(file());
  load(*store);
  recordMinutes(*store, 21);
  store->waitForBackgroundWorkForTesting();
  const auto before = file().load(false).history;
  ASSERT_EQ(before->minutes().count(), 20u);
  LogCapture log;
  clock.advance(hours(72));
  recordMinutes(*store, 2);
  wait(store->flush());
  const auto copy = file().prunedCopy();
  ASSERT_TRUE(copy);
  // The saved minutes, the one closed as the clock jumped and the first at the new time.
  EXPECT_EQ(copy->minutes().count(), before->minutes().count() + 2);
  EXPECT_EQ(copy->minutes()[0], before->minutes()[0]);
  EXPECT_TRUE(log.contains("history", "older than two days by the clock"));
  EXPECT_LE(file().load(false).history->minutes().count(), 2u);
}

// A clock that ran ahead for a while and was then set right leaves minutes ahead of it. Within a
// day they stand and new minutes wait for the clock to pass them, as at a start; further ahead
// they are dropped, as a start would, after the file has been copied aside on the worker (before
// the next save writes over it), and recording goes on.
TEST_F(HistoryStoreTest, AClockThatRanAheadWhileRunningIsFollowedAsAtAStart) {
  struct Case {
    const char* name;
    std::chrono::milliseconds ahead;
    bool dropped;
  };
  for (const Case& c : {Case{"an hour ahead", hours(1), false},
                        Case{"a year ahead", hours(365 * 24), true}}) {
    SCOPED_TRACE(c.name);
    fs::remove(file().path());
    fs::remove(file().aheadCopyPath());
    clock.set(noon);
    auto store = makeStore(file());
    load(*store);
    recordMinutes(*store, 11);
    store->waitForBackgroundWorkForTesting();
    const auto savedBefore = file().load(false).history;
    ASSERT_EQ(savedBefore->minutes().count(), 10u);

    LogCapture log;
    const WallTime setRight = clock.now();
    clock.advance(c.ahead);
    recordMinutes(*store, 2);
    clock.set(setRight + minutes(2));
    recordMinutes(*store, 12);  // enough for a save after the clock was set right
    store->waitForBackgroundWorkForTesting();

    const std::int64_t runningMinute = MinuteHistory::minute(clock.now() - seconds(1));
    EXPECT_EQ(linesWith(log, "minutes are not recorded"), c.dropped ? 0 : 1);
    EXPECT_EQ(log.contains("history", "more than a day ahead of the clock"), c.dropped);
    EXPECT_EQ(fs::exists(file().aheadCopyPath()), c.dropped);
    if (c.dropped) {
      EXPECT_EQ(store->minutes().minutes().newest(), runningMinute - 1);
      EXPECT_EQ(HistoryFile(file().aheadCopyPath()).load(false).history, savedBefore)
          << "the copy is of the file before the save that followed the drop";
    } else {
      EXPECT_GT(store->minutes().minutes().newest(), runningMinute);
    }
    wait(store->flush());
    EXPECT_EQ(file().load(false).history->minutes().newest() == runningMinute, c.dropped);
  }
}

// Before the first save there is no file: the pruned minutes are kept from memory all the same;
// for buckets far ahead, which were never on disk, the log says plainly there was nothing to
// copy, not as a failure.
TEST_F(HistoryStoreTest, BucketsDroppedBeforeTheFirstSaveAreLoggedPlainly) {
  struct Case {
    const char* name;
    std::chrono::milliseconds forward;
    std::chrono::milliseconds back;
    long aheadDropsLogged;
  };
  for (const Case& c : {Case{"set forward three days", hours(72), hours(0), 0},
                        Case{"a year ahead and back", hours(365 * 24), hours(365 * 24), 1}}) {
    SCOPED_TRACE(c.name);
    clock.set(noon);
    fs::remove(file().prunedCopyPath());
    auto store = makeStore(file());
    load(*store);
    recordMinutes(*store, 3);
    LogCapture log;
    clock.advance(c.forward);
    recordMinutes(*store, 2);
    clock.advance(-c.back);
    recordMinutes(*store, 2);
    store->waitForBackgroundWorkForTesting();
    EXPECT_EQ(linesWith(log, "nothing had been saved yet, so there was no file to copy"),
              c.aheadDropsLogged);
    EXPECT_TRUE(log.contains("history", "with the history as it was kept as " +
                                            file().prunedCopyPath().string()));
    EXPECT_FALSE(log.contains("history", "No such file"));
    EXPECT_FALSE(log.contains("history", "minutes are not recorded"));
    EXPECT_FALSE(fs::exists(file().path()));
    store.reset();
  }
}

// A start with the clock three days ahead prunes every saved minute; a clock that was wrong and
// is set right drops the buckets made while it was ahead, and the pruned minutes come back. A
// machine that was really off for three days keeps them pruned.
TEST_F(HistoryStoreTest, MinutesPrunedAtAStartComeBackOnlyWhenTheClockWasWrong) {
  struct Case {
    const char* name;
    std::chrono::milliseconds thirdStart;  // after noon
    std::size_t minutesBack;
  };
  for (const Case& c : {Case{"three days ahead, then set right", minutes(20), 5},
                        Case{"off for three days", hours(72) + minutes(20), 0}}) {
    SCOPED_TRACE(c.name);
    for (const auto& name : folder.entries()) fs::remove(folder / name);
    const auto runFor = [&](WallTime start, int minutes) {
      clock.set(start);
      auto store = makeStore(file());
      load(*store);
      recordMinutes(*store, minutes);
      wait(store->flush());
    };
    runFor(noon, 5);
    runFor(noon + hours(72), 2);
    LogCapture log;
    clock.set(noon + c.thirdStart);
    auto store = makeStore(file());
    load(*store);
    const WallTime firstRunEnd = noon + minutes(5);
    EXPECT_EQ(store->minutes().minutesBefore(firstRunEnd), c.minutesBack);
    EXPECT_EQ(log.contains("history", "5 minutes and 0 hours dropped while it was ahead came back"),
              c.minutesBack > 0);
    wait(store->flush());
    EXPECT_EQ(file().load(false).history->minutesBefore(firstRunEnd), c.minutesBack);
  }
}

// The same while running, before anything was saved: the minutes recorded before the clock
// jumped three days ahead come back from the copy kept of memory once it is set back, also when
// the app quits before the copy read back has reached the main thread.
TEST_F(HistoryStoreTest, UnsavedMinutesPrunedWhileRunningComeBackWhenTheClockIsSetBack) {
  struct Case {
    const char* name;
    bool quitAtOnce;
  };
  for (const Case& c : {Case{"running on", false}, Case{"quitting at once", true}}) {
    SCOPED_TRACE(c.name);
    for (const auto& name : folder.entries()) fs::remove(folder / name);
    clock.set(noon);
    auto store = makeStore(file());
    load(*store);
    recordMinutes(*store, 4);  // 12:00 to 12:03
    clock.advance(hours(72));
    recordMinutes(*store, 2);
    LogCapture log;
    clock.advance(-hours(72));
    recordMinutes(*store, 2);
    const WallTime jumped = noon + minutes(4);
    if (!c.quitAtOnce) {
      store->waitForBackgroundWorkForTesting();
      main.runUntilIdle();
      EXPECT_EQ(store->minutes().minutesBefore(jumped), 4u);
      EXPECT_EQ(store->lastMinutes(8, temp)[0].stat, (MinuteStat{100, 100, 100}));
      store->waitForBackgroundWorkForTesting();
      EXPECT_EQ(file().load(false).history->minutesBefore(jumped), 4u) << "saved at once";
    }
    wait(store->flush());
    main.runUntilIdle();
    EXPECT_EQ(linesWith(log, "4 minutes and 0 hours dropped while it was ahead came back"), 1);
    EXPECT_EQ(file().load(false).history->minutesBefore(jumped), 4u);
    store.reset();
  }
}

TEST_F(HistoryStoreTest, HoursRollUpAsTheirLastMinuteCloses) {
  auto store = makeStore(std::nullopt);
  load(*store);
  clock.set(noon - minutes(2));
  recordMinutes(*store, 2, 10);
  store->record(cpuTempSnapshot(clock.now(), 30));  // closes 11:59
  EXPECT_EQ(store->lastHours(1, temp)[0],
            (HourSample{noon - hours(1), MinuteStat{10, 10, 10}}));
  EXPECT_TRUE(store->lastHours(0, temp).empty());
}

// A machine that stopped sampling at 12:10:29: its last minute is closed only by a later sample
// that does not come. Read after that minute's end, the minute and its hour give its summary
// all the same, as closing it would; read while it runs, it is left out as the running minute.
TEST_F(HistoryStoreTest, TheLastMinuteWithSamplesCountsOnceTheClockHasPassedIt) {
  using Read = std::function<std::optional<MinuteStat>(const HistoryStore&)>;
  const Read lastMinute = [](const HistoryStore& store) { return store.lastMinutes(1, temp)[0].stat; };
  const Read tenPast = [](const HistoryStore& store) { return store.lastMinutes(30, temp)[10].stat; };
  const Read lastHour = [](const HistoryStore& store) { return store.lastHours(1, temp)[0].stat; };
  const Read hourSoFar = [](const HistoryStore& store) { return store.currentHour(temp).stat; };
  struct Case {
    const char* name;
    WallTime at;
    Read read;
    std::optional<MinuteStat> expected;
  };
  const MinuteStat nine{10, 10, 10}, ten{40, 40, 40}, both{25, 10, 40};
  const Case cases[] = {
      {"12:10 while it runs", noon + minutes(10) + seconds(45), lastMinute, nine},
      {"12:10 at its end", noon + minutes(11), lastMinute, ten},
      {"12:10 at 12:30", noon + minutes(30), tenPast, ten},
      {"12:00 to 12:30", noon + minutes(30), hourSoFar, both},
      {"12:00 to 13:00 at 13:05", noon + minutes(65), lastHour, both},
      {"13:00 to 13:05", noon + minutes(65), hourSoFar, std::nullopt},
  };
  auto store = makeStore(std::nullopt);
  clock.set(noon + minutes(9));
  recordMinutes(*store, 1, 10);  // 12:09
  for (int s = 0; s < 30; ++s) {  // 12:10:00 to 12:10:29
    store->record(cpuTempSnapshot(clock.now(), 40));
    clock.advance(seconds(1));
  }
  for (const Case& c : cases) {
    clock.set(c.at);
    EXPECT_EQ(c.read(*store), c.expected) << c.name;
  }
  // A later sample closes the minute with the same summary.
  store->record(cpuTempSnapshot(noon + minutes(65), std::nullopt));
  for (const Case& c : cases) {
    clock.set(c.at);
    EXPECT_EQ(c.read(*store), c.expected) << c.name << ", closed";
  }
}

TEST_F(HistoryStoreTest, CurrentHourWeighsEveryMinuteAndTheRunningOneOnce) {
  auto store = makeStore(std::nullopt);
  EXPECT_EQ(store->currentHour(temp), (HourSample{noon, std::nullopt}));  // first second, no value
  recordMinutes(*store, 2, 10);               // 12:00 and 12:01 at 10
  for (int s = 0; s < 3; ++s) {              // 12:02:00 ... 12:02:02: 40, 40, 40
    store->record(cpuTempSnapshot(clock.now(), 40));
    clock.advance(seconds(1));
  }
  clock.advance(seconds(-1));
  EXPECT_EQ(store->currentHour(temp), (HourSample{noon, MinuteStat{20, 10, 40}}));
}

TEST_F(HistoryStoreTest, SameWindowYesterdayStepsOneCalendarDay) {
  // In New York the day before 2024-03-10 12:00 EDT is 2024-03-09 12:00 EST: 23 hours back.
  const WallTime afterChange = at(1'710'086'400'000);
  auto store = makeStore(std::nullopt, HistoryStore::dayBeforeIn("America/New_York"));
  clock.set(afterChange - hours(23) - minutes(6));
  recordMinutes(*store, 8, 50);
  clock.set(afterChange + seconds(20));
  const auto samples = store->sameWindowYesterday(5, temp);
  ASSERT_EQ(samples.size(), 6u);
  EXPECT_EQ(samples.back().start, afterChange - hours(23));
  EXPECT_EQ(samples.back().stat, (MinuteStat{50, 50, 50}));
  EXPECT_EQ(samples[0].stat, (MinuteStat{50, 50, 50}));
  EXPECT_TRUE(store->sameWindowYesterday(0, temp).empty());

  auto noCalendar = makeStore(std::nullopt, [](WallTime) { return std::optional<WallTime>(); });
  EXPECT_TRUE(noCalendar->sameWindowYesterday(5, temp).empty());
}

TEST_F(HistoryStoreTest, QueriesAreObserved) {
  auto store = makeStore(std::nullopt);
  bool changed = false;
  withObservationTracking([&] { (void)store->lastSeconds(5, temp); }, [&] { changed = true; });
  store->record(cpuTempSnapshot(noon, 1));
  EXPECT_TRUE(changed);
  EXPECT_EQ(store->peak(temp, 5), 1.0);
  EXPECT_EQ(store->lastSecondValues(1, temp), (std::vector<std::optional<double>>{1.0}));
}

}  // namespace
}  // namespace vorbel
