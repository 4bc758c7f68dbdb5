#pragma once
// The history of one machine: the live per-second samples of the last five minutes, one
// summary per minute for two days and one per hour for thirty days, kept in memory, saved to
// the machine's history file and read back at start. Lives on the main thread; the file work
// runs on the store's own ordered background worker.
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Base/MainExecutor.h"
#include "Platform/Base/Observable.h"
#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/History/HistoryFile.h"
#include "ZidedezUzar/History/HourSample.h"
#include "ZidedezUzar/History/LiveHistory.h"
#include "ZidedezUzar/Board/MachineID.h"
#include "ZidedezUzar/History/MinuteHistory.h"
#include "ZidedezUzar/History/MinuteSample.h"
#include "ZidedezUzar/History/SeriesKey.h"
#include "ZidedezUzar/History/TimedValue.h"

namespace vorbel {

class HistoryLock;
class HistoryWorker;
struct MetricsSnapshot;

class HistoryStore : public Observable {
 public:
  // The store's clock (wall-clock time, callable from any thread).
  using Now = std::function<WallTime()>;
  // The calendar's step one day back from a time (23 or 25 hours across a daylight-saving
  // change), or none when the calendar has no such date.
  using DayBefore = std::function<std::optional<WallTime>(WallTime)>;
  // Work that finished in the background; wait on it, with a bound, at quit.
  using Completion = std::shared_future<void>;

  // One calendar day back in an IANA time zone ("" for UTC).
  static DayBefore dayBeforeIn(std::string timeZoneId);

  enum class LoadState { notLoaded, loading, loaded };

  static constexpr int saveEveryMinutes = 10;
  // A sample at or before the newest one is ignored; one further back than this comes from a
  // clock set back, and the live tier starts again from it.
  static constexpr std::chrono::milliseconds clockStepBackTolerance = std::chrono::seconds(10);

  // With a file, `main` is required: it receives the end of loading and must outlive the store.
  HistoryStore(MachineID machineID, std::optional<HistoryFile> file, Now now, DayBefore dayBefore,
               MainExecutor* main = nullptr);
  ~HistoryStore();

  const MachineID& machineID() const { return machineID_; }
  std::int64_t revision() const { return revision_.get(); }
  std::int64_t minuteRevision() const { return minuteRevision_.get(); }
  const LiveHistory& live() const { return live_; }
  const MinuteHistory& minutes() const { return minutes_; }
  LoadState loadState() const { return loadState_; }

  // Adds a snapshot (ignored unless newer than the newest); closes the previous minute when
  // this one starts a new minute.
  void record(const MetricsSnapshot& snapshot);
  // Reads the saved history in the background and merges it in; `done` runs on the main
  // thread when loading has finished (at once when there is nothing to load). Once only.
  void loadSaved(std::function<void()> done = {});
  // At quit: closes the running minute, saves what is unsaved and releases the lock. The answer
  // completes when every save before and by this flush has run and the lock is released;
  // none when there is nothing to wait for.
  std::optional<Completion> flush();

  std::vector<TimedValue> lastSeconds(int n, const SeriesKey& key) const;
  std::vector<std::optional<double>> lastSecondValues(int n, const SeriesKey& key) const;
  std::optional<double> peak(const SeriesKey& key, int lastSeconds) const;
  // The n finished minutes (hours) before the running one, oldest first. A minute whose end the
  // clock has passed counts as finished before the next sample closes it: the summary it will
  // be closed with stands for it (and in its hour) meanwhile.
  std::vector<MinuteSample> lastMinutes(int n, const SeriesKey& key) const;
  std::vector<HourSample> lastHours(int n, const SeriesKey& key) const;
  // The running hour so far: its minutes and the running minute's seconds, each counted once.
  HourSample currentHour(const SeriesKey& key) const;
  // The same n minutes one calendar day earlier, plus yesterday's running minute (n + 1).
  std::vector<MinuteSample> sameWindowYesterday(int minutes, const SeriesKey& key) const;

  // Everything lastMinutes and lastHours answer from besides their arguments: the minute tier,
  // the clock's minute and, while the newest sample's minute is over but not closed, the live
  // tier its summary stands in from. Equal stamps give equal answers, so a reader may keep an
  // answer until the stamp changes. Reading it registers what those reads register.
  struct MinuteStamp {
    std::int64_t minuteRevision = 0;
    std::int64_t nowMinute = 0;
    std::optional<std::int64_t> revision;
    bool operator==(const MinuteStamp&) const = default;
  };
  MinuteStamp minuteStamp() const;

  // Waits until the background worker has run everything given to it so far (tests).
  void waitForBackgroundWorkForTesting();

 private:
  // The minute of the newest sample, once the clock is in a later minute but no later sample
  // has closed it, with the summary of `key` closing would give it; none without a value or
  // when the tier would refuse it. Reading it registers `revision`.
  struct UnclosedMinute {
    std::int64_t minute;
    MinuteStat stat;
  };
  std::optional<UnclosedMinute> unclosedMinute(const SeriesKey& key, std::int64_t nowMinute) const;
  std::vector<MinuteSample> minutesBefore(int n, const SeriesKey& key, std::int64_t nowMinute) const;
  void restartLiveTier(std::chrono::milliseconds stepBack);
  void closeMinute(std::int64_t minute);
  void dropBucketsFarAhead(WallTime now);
  void keepCopyBeforeNextSave(std::function<void(const HistoryFile&)> copy);
  void bringBackPrunedMinutes();
  void noteRefusedMinute();
  // With `bringingBackPruned`, the pruned copy is merged into what is written (see flush).
  void save(bool bringingBackPruned = false);
  HistoryWorker& worker();
  void finishLoading(HistoryFile::LoadResult result, std::optional<MinuteHistory> prunedCopy);

  const MachineID machineID_;
  Observed<std::int64_t> revision_{registrar(), 0};
  Observed<std::int64_t> minuteRevision_{registrar(), 0};
  LiveHistory live_;
  MinuteHistory minutes_;
  const std::optional<HistoryFile> file_;
  const Now now_;
  const DayBefore dayBefore_;
  MainExecutor* const main_;
  std::optional<std::int64_t> currentMinute_;
  LoadState loadState_ = LoadState::notLoaded;
  const std::shared_ptr<HistoryLock> lock_;  // exactly when there is a file
  int unsavedMinutes_ = 0;
  bool refusingMinutes_ = false;  // the refusal of minutes has been logged
  bool bringingBack_ = false;     // the pruned copy is being read back, not merged yet
  std::optional<Completion> lastSave_;
  std::unique_ptr<HistoryWorker> worker_;
  // Work posted to the main thread checks it before touching the store.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorbel
