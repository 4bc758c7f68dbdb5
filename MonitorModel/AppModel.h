#pragma once
// The running core of the application. It owns the machine board, one history store per
// machine and the data sources. Each source's updates are handled on the main thread: applied
// to the board, recorded in that machine's history, then every board handler is called in
// registration order. Machines that fell silent are marked stale on every update; when no update
// comes, a second task wakes when the first machine can turn stale and has them marked then. The
// model keeps each machine's GPU working-set limit on the board across rebuilds.
//
// Everything here runs on the main thread. A source's stream tells the model of each update
// from the sampling task's thread, which hands the main executor one drain at a time; the drain
// takes the newest update, so updates never pile up on the main thread, and no thread sits
// between a stream and the main thread. Work handed over checks that the model still exists
// and was not stopped before it touches it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Base/Clock.h"
#include "Platform/Base/MainExecutor.h"
#include "Platform/Base/Observable.h"
#include "Platform/Base/Task.h"
#include "Platform/Base/WallClock.h"
#include "ZidedezUzar/Board/MachineBoard.h"
#include "ZidedezUzar/Board/MachineSource.h"
#include "ZidedezUzar/History/HistoryFile.h"
#include "ZidedezUzar/History/HistoryStore.h"

namespace vorbel {

class AppModel : public Observable {
 public:
  using Sources = std::vector<std::shared_ptr<MachineSource>>;
  // The history file for a source's history name; none keeps that history in memory only.
  using HistoryFileFor = std::function<std::optional<HistoryFile>(const std::string& historyName)>;
  using Histories = std::unordered_map<MachineID, std::shared_ptr<HistoryStore>>;
  using Completion = HistoryStore::Completion;
  // Reads the GPU working-set limit in bytes; called off the main thread.
  using GPUWorkingSetReader = std::function<std::optional<std::uint64_t>()>;
  using TimeZone = std::function<std::string()>;

  // After a check it asked for, the stale check sleeps this long before looking again; while
  // updates come it sleeps until a machine can first turn stale, at most staleCheckLongest.
  static constexpr Duration staleCheckInterval = std::chrono::milliseconds(2500);
  static constexpr Duration staleCheckLongest = MachineBoard::staleAfter;
  static constexpr Duration staleCheckTolerance = std::chrono::seconds(1);
  static constexpr Duration gpuRefreshInterval = std::chrono::seconds(60);
  static constexpr Duration gpuRefreshTolerance = std::chrono::seconds(10);
  // How long quitting waits for the histories' last saves.
  static constexpr Duration quitFlushWait = std::chrono::seconds(2);

  // Created stopped, with the board and the stores filled. `clock` is the continuous clock;
  // the stores read `wallClock` and step days back in the zone `timeZone` names at the time.
  // The clocks and the executor must outlive the model.
  AppModel(Sources sources, HistoryFileFor historyFile, const Clock& clock, MainExecutor& main,
           const WallClock& wallClock, TimeZone timeZone);
  ~AppModel();
  AppModel(const AppModel&) = delete;
  AppModel& operator=(const AppModel&) = delete;

  // Reading these registers an observation.
  const MachineBoard& board() const { return board_.get(); }
  const Histories& histories() const { return histories_.get(); }
  std::optional<MachineEntry> entry(const MachineID& id) const;
  std::shared_ptr<HistoryStore> history(const MachineID& id) const;
  // Machines fed by a source whose history name differs from the machine's identifier.
  std::set<MachineID> madeUpMachines() const;

  // Handlers run on the main thread, in registration order: at start, after every update,
  // when a stream ends, when the stale check or a GPU limit changes the board.
  void onBoardChange(std::function<void()> handler) { boardHandlers_.push_back(std::move(handler)); }

  bool isRunning() const { return !feeds_.empty() || !helpers_.empty(); }
  // Does nothing while running. The stores load their saved history once every task of
  // `after` has finished.
  void start(std::vector<Completion> after = {});
  // Cancels every task without waiting; the board, the stores and the handlers stay.
  void stop();
  // Every store's last save, as far as one is pending; each completes once the save has run
  // and the store's file lock is released, without the main thread.
  std::vector<Completion> flushHistories();
  // Waits for the saves at most `limit` (the quit path); false when they did not all finish.
  static bool waitForFlushes(const std::vector<Completion>& saves, Duration limit = quitFlushWait);
  // New sources and stores; the new stores load only after the old ones saved.
  void restart(Sources sources);

  // Reads the limit off the main thread and stores it for this machine; `done` runs on the
  // main thread afterwards. Nothing read keeps the stored limit.
  void refreshGPUWorkingSet(GPUWorkingSetReader reader, std::function<void()> done = {});
  // The application's refresh: at once, then every gpuRefreshInterval until stopped with
  // stopGPUWorkingSetRefresh() or the model goes.
  void startGPUWorkingSetRefresh(GPUWorkingSetReader reader);
  void stopGPUWorkingSetRefresh();
  void setGPUWorkingSet(std::optional<std::uint64_t> bytes, const MachineID& id);

 private:
  struct Feed;

  MachineBoard freshBoard() const;
  Histories buildHistories(const Sources& sources) const;
  void callHandlers();
  void handle(const MachineUpdate& update);
  void streamEnded(const MachineID& id);
  void checkStale(Instant now);
  void publishNextStale();
  void applyGPUWorkingSet(std::optional<std::uint64_t> bytes);
  std::shared_ptr<Feed> feed(const std::shared_ptr<MachineSource>& source, std::stop_token run);
  void drain(Feed& feed, const std::stop_token& run);
  Task staleCheck(std::stop_token run);
  void loadHistories(const std::vector<Completion>& after, std::stop_token run);
  void retire(std::vector<Task>& tasks);

  const Clock& clock_;
  MainExecutor& main_;
  const WallClock& wallClock_;
  TimeZone timeZone_;
  HistoryFileFor historyFile_;
  Sources sources_;
  std::unordered_map<MachineID, std::uint64_t> gpuWorkingSets_;
  std::vector<std::function<void()>> boardHandlers_;
  Observed<MachineBoard> board_;
  Observed<Histories> histories_;

  std::stop_source run_;
  std::vector<std::shared_ptr<Feed>> feeds_;
  std::vector<Task> helpers_;  // the stale check first, then the history loads that wait
  // When the board's first machine turns stale unless heard from, in clock ticks; max when none
  // can. Written on the main thread, read by the stale check.
  std::atomic<Duration::rep> nextStale_{Duration::max().count()};
  std::vector<Task> retired_;  // cancelled, joined when the model goes
  std::vector<std::shared_ptr<Feed>> retiredFeeds_;  // cancelled, their tasks joined then too
  Task gpuRefresh_;
  struct Read {
    Task task;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::vector<Read> gpuReads_;
  // Work handed to the main thread checks it before touching the model.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorbel
