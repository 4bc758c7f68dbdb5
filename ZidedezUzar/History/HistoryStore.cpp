#include "ZidedezUzar/History/HistoryStore.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "Platform/Base/CalendarMath.h"
#include "Platform/Base/DateText.h"
#include "Platform/Base/Log.h"
#include "ZidedezUzar/History/HistoryLock.h"
#include "ZidedezUzar/History/HistoryWorker.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {
namespace {

namespace fs = std::filesystem;
using std::chrono::hours;
using std::chrono::seconds;

const Logger& logger() {
  static const Logger log("history");
  return log;
}

// Buckets further ahead than this come from a clock that has since been set back; kept, they
// would make every new minute wait until the clock passes them.
constexpr hours futureTolerance{24};

// How many buckets were dropped as too far ahead of the clock.
std::size_t dropFutureBuckets(MinuteHistory& history, WallTime now) {
  return history.dropAfter(now + futureTolerance);
}

// Whether `dropFutureBuckets` would drop anything, without changing the history.
bool holdsBucketsFarAhead(const MinuteHistory& history, WallTime now) {
  const WallTime limit = now + futureTolerance;
  const auto minute = history.columns().newest();
  const auto hour = history.hours().newest();
  return (minute && *minute > MinuteHistory::minute(limit)) ||
         (hour && *hour > HourHistory::hour(limit));
}

// Buckets a wrong clock put out of place are dropped; the clock may be the wrong one, not the
// history, so what held them was first kept as `copy`. `dropped` says what went; `kept` what was
// copied; `levelWithCopy` is how loud that is once a copy is kept.
void logDropAfterCopying(const HistoryFile& file, std::error_code copyError,
                         const fs::path& copy, const std::string& dropped, std::string_view kept,
                         LogLevel levelWithCopy) {
  if (!copyError) {
    logger().write(levelWithCopy, fmt::format("History of {}: {}, with {} as it was kept as {}",
                                              file.path().string(), dropped, kept,
                                              copy.string()));
  } else {
    logger().error("History of {}: {}; no copy of {} could be kept: {}", file.path().string(),
                   dropped, kept, copyError.message());
  }
}

// The file on disk still holds the buckets until the next save: it is copied aside.
void keepAheadCopy(const HistoryFile& file, std::size_t dropped) {
  const std::string what = fmt::format(
      "{} buckets were more than a day ahead of the clock and dropped", dropped);
  const std::error_code error = file.keepAheadCopy();
  if (error == std::errc::no_such_file_or_directory) {
    logger().warning("History of {}: {}; nothing had been saved yet, so there was no file to copy",
                     file.path().string(), what);
    return;
  }
  logDropAfterCopying(file, error, file.aheadCopyPath(), what, "the file", LogLevel::error);
}

// What a prune to the retention took from the minute tier.
struct Pruned {
  std::size_t held = 0;
  std::size_t dropped = 0;
  // More than half at once: the clock was set forward by days (or the machine was off as long),
  // not the minute that ages out as time goes on.
  bool tookMost() const { return dropped > 0 && dropped * 2 > held; }
};

// Receives the history just before a prune that takes most of its minutes.
using KeepBeforePrune = std::function<void(const MinuteHistory& before, Pruned pruned)>;

// The retention by the clock. Whether the prune takes most is counted first, so the history is
// copied (by `keepIfMost`) only then, not at every closed minute.
Pruned pruneToRetention(MinuteHistory& history, WallTime now,
                        const KeepBeforePrune& keepIfMost = {}) {
  const WallTime minutesFrom = now - MinuteHistory::keepFor;
  const Pruned pruned{history.minutes().count(), history.minutesBefore(minutesFrom)};
  if (keepIfMost && pruned.tookMost()) keepIfMost(history, pruned);
  history.prune(minutesFrom);
  history.pruneHours(now - HourHistory::keepFor);
  return pruned;
}

// Minutes not saved yet are in `before` too: the copy is of the history, not of the file.
void keepPrunedCopy(const HistoryFile& file, const MinuteHistory& before, Pruned pruned) {
  logDropAfterCopying(file, file.keepPrunedCopy(before), file.prunedCopyPath(),
                      fmt::format("{} of {} minutes were older than two days by the clock and "
                                  "dropped",
                                  pruned.dropped, pruned.held),
                      "the history", LogLevel::warning);
}

// The buckets of `copy` older than the oldest of `held` (all of them when it holds none).
StatColumns olderThan(StatColumns copy, const StatColumns& held) {
  if (!held.isEmpty()) copy.dropAfter(held.buckets()[0] - 1);
  return copy;
}

// Called once buckets far ahead were dropped: the clock had been days ahead and is set right.
// The minutes and hours a prune took while it was ahead come back from the copy kept then, where
// they are within retention for the clock now and older than every bucket the history holds
// in their tier; the history's own stand on top of them. True when any came back.
bool bringBackPruned(MinuteHistory& history, MinuteHistory copy, const HistoryFile& file,
                     WallTime now) {
  dropFutureBuckets(copy, now);
  pruneToRetention(copy, now);
  MinuteHistory restored(olderThan(copy.columns(), history.columns()),
                         HourHistory(olderThan(copy.hours().columns(), history.hours().columns())));
  const std::size_t minutes = restored.minutes().count();
  const std::size_t hours = restored.hours().hours().count();
  if (minutes + hours == 0) return false;
  restored.append(history);
  history = std::move(restored);
  logger().notice("History of {}: the clock was set back from days ahead; {} minutes and {} hours "
                  "dropped while it was ahead came back from {}",
                  file.path().string(), minutes, hours, file.prunedCopyPath().string());
  return true;
}

// Summaries rolled into one: the mean of their means (each counts once), the smallest minimum
// and the largest maximum; none for none.
std::optional<MinuteStat> rolledUp(const std::vector<MinuteStat>& stats) {
  if (stats.empty()) return std::nullopt;
  MinuteStat total{0, std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()};
  for (const auto& stat : stats) {
    total.mean += stat.mean;
    total.min = std::min(total.min, stat.min);
    total.max = std::max(total.max, stat.max);
  }
  total.mean /= static_cast<double>(stats.size());
  return total;
}

std::int64_t hourOfMinute(std::int64_t minute) { return HourHistory::hour(MinuteHistory::start(minute)); }

std::string minuteText(std::int64_t minute) {
  return formatDateWithPattern(MinuteHistory::start(minute), "yyyy-MM-dd HH:mm 'UTC'",
                               "en_US_POSIX", "UTC");
}

// The save job, on the worker: writes `history`, merged into what another copy of the app
// left in the file if this process has just taken the lock over from it.
void saveInBackground(const MinuteHistory& history, const HistoryFile& file, HistoryLock& lock,
                      WallTime now) {
  const bool heldBefore = lock.isHeld();
  if (!lock.acquire()) return;  // the lock logs the refusal
  if (!heldBefore || lock.mustReadFileFirst()) {
    auto onDisk = file.load(/*quarantining=*/true);
    if (onDisk.outcome == HistoryFile::LoadOutcome::unreadable) {
      lock.setMustReadFileFirst(true);
      logger().error("History file {} still cannot be read: not saved over it",
                     file.path().string());
      return;
    }
    lock.setMustReadFileFirst(false);
    if (onDisk.history) {
      if (const std::size_t dropped = dropFutureBuckets(*onDisk.history, now)) keepAheadCopy(file, dropped);
      lock.setTakenOver(std::move(onDisk.history));
    }
  }
  const MinuteHistory* toWrite = &history;
  std::optional<MinuteHistory> merged = lock.takenOver();
  if (merged) {
    pruneToRetention(*merged, now, [&file](const MinuteHistory& before, Pruned pruned) {
      keepPrunedCopy(file, before, pruned);
    });
    lock.setTakenOver(merged->isEmpty() ? std::nullopt : merged);
    merged->append(history);  // where both hold a bucket, the other copy's stands
    toWrite = &*merged;
  }
  if (auto error = file.save(*toWrite)) {
    logger().error("Could not save history {}: {}", file.path().string(), error.message());
  }
}

}  // namespace

HistoryStore::HistoryStore(MachineID machineID, std::optional<HistoryFile> file, Now now,
                           DayBefore dayBefore, MainExecutor* main)
    : machineID_(std::move(machineID)),
      file_(std::move(file)),
      now_(std::move(now)),
      dayBefore_(std::move(dayBefore)),
      main_(main),
      lock_(file_ ? std::make_shared<HistoryLock>(*file_) : nullptr) {
  if (file_ && !main_) std::abort();  // loading ends on the main thread: a store needs it
}

// The worker runs what it was given before it goes; the lock closes with its last user.
HistoryStore::~HistoryStore() = default;

HistoryStore::DayBefore HistoryStore::dayBeforeIn(std::string timeZoneId) {
  return [zone = std::move(timeZoneId)](WallTime time) -> std::optional<WallTime> {
    return addingDays(time, -1, zone);
  };
}

void HistoryStore::record(const MetricsSnapshot& snapshot) {
  const auto& times = live_.timestamps();
  if (!times.isEmpty() && snapshot.timestamp <= times.newest()) {
    if (times.newest() - snapshot.timestamp <= clockStepBackTolerance) return;
    restartLiveTier(times.newest() - snapshot.timestamp);
  }
  const std::int64_t minute = MinuteHistory::minute(snapshot.timestamp);
  if (currentMinute_ && *currentMinute_ != minute) closeMinute(*currentMinute_);
  currentMinute_ = minute;
  live_.append(snapshot);
  revision_.modify([](std::int64_t& value) { ++value; });
}

// The charts read the live tier up to the clock's now: with every sample ahead of a clock set
// back, they would stay empty, and every new sample refused, until the clock caught up again.
// The running minute is closed first, so its seconds reach the minute tier as they would have.
void HistoryStore::restartLiveTier(std::chrono::milliseconds stepBack) {
  if (currentMinute_) {
    closeMinute(*currentMinute_);
    currentMinute_.reset();
  }
  live_ = LiveHistory(live_.timestamps().capacity());
  logger().warning("The clock went back by {} s: the live charts start again from now",
                   std::chrono::duration_cast<seconds>(stepBack).count());
}

void HistoryStore::closeMinute(std::int64_t minute) {
  const WallTime start = MinuteHistory::start(minute);
  const WallTime end = start + seconds(60);
  const SeriesStats summary = live_.summary(start, end);
  if (summary.empty()) return;
  dropBucketsFarAhead(end);
  if (!minutes_.append(minute, summary)) {
    // A start within the minute the last run ended in finds that minute's first part saved:
    // the rest is not kept, and the clock is not to blame.
    if (minute != minutes_.columns().newest()) noteRefusedMinute();
    return;
  }
  refusingMinutes_ = false;
  if (loadState_ != LoadState::loading) minutes_.rollUpHours(HourHistory::hour(end));
  pruneToRetention(minutes_, end, [this](const MinuteHistory& before, Pruned pruned) {
    keepCopyBeforeNextSave(
        [before, pruned](const HistoryFile& file) { keepPrunedCopy(file, before, pruned); });
  });
  minuteRevision_.modify([](std::int64_t& value) { ++value; });
  if (++unsavedMinutes_ >= saveEveryMinutes) save();
}

// What loading does, while running: buckets more than a day ahead come from a clock that has
// since been set back (a bad hardware clock or time server step, then corrected). Kept, they
// would make every new minute wait for the clock to pass them, for as long as the app runs.
void HistoryStore::dropBucketsFarAhead(WallTime now) {
  if (const std::size_t dropped = dropFutureBuckets(minutes_, now)) {
    keepCopyBeforeNextSave([dropped](const HistoryFile& file) { keepAheadCopy(file, dropped); });
    bringBackPrunedMinutes();
  }
}

// On the worker that runs the saves in order, so a copy of the file is of it before the next
// save writes over it. Before loading has finished, nothing this run dropped came from the file.
void HistoryStore::keepCopyBeforeNextSave(std::function<void(const HistoryFile&)> copy) {
  if (loadState_ != LoadState::loaded || !file_) return;
  worker().run([file = *file_, copy = std::move(copy)] { copy(file); });
}

// The copy is read on the worker and merged here, on the main thread, then saved. A quit before
// that merges it into the last save instead.
void HistoryStore::bringBackPrunedMinutes() {
  if (loadState_ != LoadState::loaded || !file_) return;
  bringingBack_ = true;
  worker().run([file = *file_, main = main_, alive = std::weak_ptr(alive_), this] {
    auto copy = file.prunedCopy();
    if (!copy) return;
    main->post([alive, this, copy = std::move(*copy)]() mutable {
      if (alive.expired() || !std::exchange(bringingBack_, false)) return;
      if (!bringBackPruned(minutes_, std::move(copy), *file_, now_())) return;
      minuteRevision_.modify([](std::int64_t& value) { ++value; });
      save();
    });
  });
}

// Once per stretch of refused minutes: a clock set back by less than a day leaves the newest
// stored minute ahead of it, and no minute is recorded until the clock passes that one.
void HistoryStore::noteRefusedMinute() {
  if (refusingMinutes_) return;
  refusingMinutes_ = true;
  const std::int64_t newest = *minutes_.columns().newest();
  logger().warning("The clock is behind the newest minute in the history ({}): minutes are not "
                   "recorded until {}",
                   minuteText(newest), minuteText(newest + 1));
}

HistoryWorker& HistoryStore::worker() {
  if (!worker_) worker_ = std::make_unique<HistoryWorker>();
  return *worker_;
}

void HistoryStore::save(bool bringingBackPruned) {
  if (!file_ || !lock_ || loadState_ != LoadState::loaded) return;
  unsavedMinutes_ = 0;
  lastSave_ = worker().run([history = minutes_, file = *file_, lock = lock_, now = now_(),
                            bringingBackPruned]() mutable {
    if (bringingBackPruned) {
      if (auto copy = file.prunedCopy()) bringBackPruned(history, std::move(*copy), file, now);
    }
    saveInBackground(history, file, *lock, now);
  });
}

void HistoryStore::loadSaved(std::function<void()> done) {
  if (loadState_ != LoadState::notLoaded) {
    if (done) done();
    return;
  }
  if (!file_ || !lock_) {
    loadState_ = LoadState::loaded;
    if (done) done();
    return;
  }
  loadState_ = LoadState::loading;
  worker().run([file = *file_, lock = lock_, main = main_, alive = std::weak_ptr(alive_), this,
                now = now_, done = std::move(done)]() mutable {
    const bool held = lock->acquire();
    // With the lock no save of this file runs: a temporary file beside it is left from a save
    // that was interrupted.
    if (held) {
      file.removeStaleTemporaries();
      // Earlier versions left the history readable by every user.
      if (const std::error_code error = file.keepPrivate()) {
        logger().warning("The history folder {} could not be made private: {}",
                         file.path().parent_path().string(), error.message());
      }
    }
    auto result = file.load(/*quarantining=*/held);
    // A file we could not read stays; it is read again before anything is written over it.
    if (result.outcome == HistoryFile::LoadOutcome::unreadable) lock->setMustReadFileFirst(true);
    // Buckets far ahead were saved while the clock was days ahead; what a prune took then may
    // come back once they are dropped.
    std::optional<MinuteHistory> prunedCopy;
    if (result.history && holdsBucketsFarAhead(*result.history, now())) {
      prunedCopy = file.prunedCopy();
    }
    main->post([alive, this, result = std::move(result), prunedCopy = std::move(prunedCopy),
                done = std::move(done)]() mutable {
      if (alive.expired()) return;
      finishLoading(std::move(result), std::move(prunedCopy));
      if (done) done();
    });
  });
}

void HistoryStore::finishLoading(HistoryFile::LoadResult result,
                                 std::optional<MinuteHistory> prunedCopy) {
  MinuteHistory base = result.history ? std::move(*result.history) : MinuteHistory();
  const WallTime now = now_();
  bool broughtBack = false;  // saved at once, not only with the next minutes
  // Copies of up to a few megabytes: on the worker, before any save writes over the file.
  if (const std::size_t dropped = dropFutureBuckets(base, now)) {
    worker().run([file = *file_, dropped] { keepAheadCopy(file, dropped); });
    if (prunedCopy) broughtBack = bringBackPruned(base, std::move(*prunedCopy), *file_, now);
  }
  base.append(minutes_);  // what was recorded while loading
  base.rollUpHours(HourHistory::hour(now));
  pruneToRetention(base, now, [this](const MinuteHistory& before, Pruned pruned) {
    worker().run([file = *file_, before, pruned] { keepPrunedCopy(file, before, pruned); });
  });
  if (result.outcome == HistoryFile::LoadOutcome::quarantined ||
      result.outcome == HistoryFile::LoadOutcome::unreadable) {
    logger().notice("History file {} did not load: the charts start empty", file_->path().string());
  }
  minutes_ = std::move(base);
  loadState_ = LoadState::loaded;
  minuteRevision_.modify([](std::int64_t& value) { ++value; });
  if (broughtBack || unsavedMinutes_ >= saveEveryMinutes) save();
}

std::optional<HistoryStore::Completion> HistoryStore::flush() {
  if (currentMinute_) {
    closeMinute(*currentMinute_);
    currentMinute_.reset();
  }
  const bool bringingBack = std::exchange(bringingBack_, false);
  if (unsavedMinutes_ > 0 || bringingBack) save(bringingBack);
  if (!lock_) return lastSave_;
  if (!lastSave_) {
    lock_->close();
    return std::nullopt;
  }
  lastSave_ = worker_->run([lock = lock_] { lock->close(); });
  return lastSave_;
}

void HistoryStore::waitForBackgroundWorkForTesting() {
  if (worker_) worker_->run([] {}).wait();
}

std::vector<TimedValue> HistoryStore::lastSeconds(int n, const SeriesKey& key) const {
  (void)revision_.get();
  return live_.lastSeconds(n, key, now_());
}

std::vector<std::optional<double>> HistoryStore::lastSecondValues(int n,
                                                                  const SeriesKey& key) const {
  (void)revision_.get();
  return live_.lastSecondValues(n, key, now_());
}

std::optional<double> HistoryStore::peak(const SeriesKey& key, int lastSeconds) const {
  (void)revision_.get();
  return live_.peak(key, lastSeconds, now_());
}

std::optional<HistoryStore::UnclosedMinute> HistoryStore::unclosedMinute(const SeriesKey& key,
                                                                         std::int64_t nowMinute) const {
  if (!currentMinute_ || *currentMinute_ >= nowMinute) return std::nullopt;
  if (const auto newest = minutes_.columns().newest(); newest && *newest >= *currentMinute_) {
    return std::nullopt;
  }
  (void)revision_.get();
  const WallTime start = MinuteHistory::start(*currentMinute_);
  const auto stat = live_.summary(key, start, start + seconds(60));
  if (!stat) return std::nullopt;
  return UnclosedMinute{*currentMinute_, *stat};
}

std::vector<MinuteSample> HistoryStore::minutesBefore(int n, const SeriesKey& key,
                                                      std::int64_t nowMinute) const {
  auto samples = minutes_.lastMinutes(n, key, nowMinute);
  if (const auto unclosed = unclosedMinute(key, nowMinute); unclosed && !samples.empty()) {
    const std::int64_t position = unclosed->minute - (nowMinute - n);
    if (position >= 0) samples[static_cast<std::size_t>(position)].stat = unclosed->stat;
  }
  return samples;
}

HistoryStore::MinuteStamp HistoryStore::minuteStamp() const {
  const std::int64_t nowMinute = MinuteHistory::minute(now_());
  const bool mayBeUnclosed = currentMinute_ && *currentMinute_ < nowMinute;
  return {minuteRevision_.get(), nowMinute, mayBeUnclosed ? std::optional(revision_.get()) : std::nullopt};
}

std::vector<MinuteSample> HistoryStore::lastMinutes(int n, const SeriesKey& key) const {
  (void)minuteRevision_.get();
  return minutesBefore(n, key, MinuteHistory::minute(now_()));
}

// Hours are rolled up as their last minute closes; the hours after the newest rolled-up one
// whose minutes are all finished are rolled up here from their minutes in the same way.
std::vector<HourSample> HistoryStore::lastHours(int n, const SeriesKey& key) const {
  (void)minuteRevision_.get();
  const WallTime now = now_();
  const std::int64_t hour = HourHistory::hour(now);
  auto samples = minutes_.hours().lastHours(n, key, hour);
  const auto unclosed = unclosedMinute(key, MinuteHistory::minute(now));
  const auto& held = minutes_.minutes();
  if (samples.empty() || (held.isEmpty() && !unclosed)) return samples;
  const std::int64_t firstMinute = held.isEmpty() ? unclosed->minute : held[0];
  const std::int64_t lastMinute = unclosed ? unclosed->minute : held.newest();
  const auto newestHour = minutes_.hours().newest();
  const std::int64_t from = std::max(hour - n, newestHour ? *newestHour + 1 : hourOfMinute(firstMinute));
  const std::int64_t to = std::min(hour, hourOfMinute(lastMinute) + 1);
  for (std::int64_t h = from; h < to; ++h) {
    std::vector<MinuteStat> stats;
    for (const auto& stat : minutes_.columns().stats(key, h * 60, h * 60 + 60)) {
      if (stat) stats.push_back(*stat);
    }
    if (unclosed && hourOfMinute(unclosed->minute) == h) stats.push_back(unclosed->stat);
    samples[static_cast<std::size_t>(h - (hour - n))].stat = rolledUp(stats);
  }
  return samples;
}

HourSample HistoryStore::currentHour(const SeriesKey& key) const {
  (void)revision_.get();
  (void)minuteRevision_.get();
  const WallTime now = now_();
  const std::int64_t minute = MinuteHistory::minute(now);
  const std::int64_t hour = HourHistory::hour(now);
  std::vector<MinuteStat> stats;
  for (const auto& sample : minutesBefore(static_cast<int>(minute - hour * 60), key, minute)) {
    if (sample.stat) stats.push_back(*sample.stat);
  }
  const auto secondsIntoMinute = (now - MinuteHistory::start(minute)) / seconds(1);
  std::vector<double> values;
  for (const auto& value :
       live_.lastSecondValues(static_cast<int>(secondsIntoMinute) + 1, key, now)) {
    if (value) values.push_back(*value);
  }
  if (!values.empty()) {
    double sum = 0;
    for (double value : values) sum += value;
    stats.push_back({sum / static_cast<double>(values.size()),
                     *std::min_element(values.begin(), values.end()),
                     *std::max_element(values.begin(), values.end())});
  }
  return {HourHistory::start(hour), rolledUp(stats)};
}

std::vector<MinuteSample> HistoryStore::sameWindowYesterday(int n, const SeriesKey& key) const {
  (void)minuteRevision_.get();
  if (n < 1) return {};
  const WallTime start = MinuteHistory::start(MinuteHistory::minute(now_()));
  const auto yesterday = dayBefore_ ? dayBefore_(start) : std::nullopt;
  if (!yesterday) return {};
  return minutes_.lastMinutes(n + 1, key, MinuteHistory::minute(*yesterday) + 1);
}

}  // namespace vorbel
