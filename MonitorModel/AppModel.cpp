/*
 * Runs the machine sources and keeps the board and each machine's history store up to date from
 * their streams. Stream threads and helper tasks do not touch the board: they post closures to the
 * main executor, where it is changed and the handlers are called. Posted work checks that the
 * model is still alive, and work tied to a run also checks that run's stop token, so leftovers do
 * nothing. stop() only cancels and sets aside; the destructor does the joining.
 */
#include "MonitorModel/AppModel.h"

#include "Platform/Base/CalendarMath.h"

#include <algorithm>

namespace vorbel {

// One source's stream, drained on the main thread.
struct AppModel::Feed {
  Feed(MachineUpdateStream updates, MachineID machine) : stream(std::move(updates)), id(std::move(machine)) {}

  MachineUpdateStream stream;
  MachineID id;
  // A drain is posted and has not begun: the stream's thread posts no second one.
  std::shared_ptr<std::atomic<bool>> pending = std::make_shared<std::atomic<bool>>(false);
  bool endReported = false;  // main thread only
};

// Members are initialized in declaration order. The board and the histories are built by methods
// that read the sources, the clocks, the time zone and the history file function, so those must be
// declared before them.
AppModel::AppModel(Sources sources, HistoryFileFor historyFile, const Clock& clock,
                   MainExecutor& main, const WallClock& wallClock, TimeZone timeZone)
    : clock_(clock),
      main_(main),
      wallClock_(wallClock),
      timeZone_(std::move(timeZone)),
      historyFile_(std::move(historyFile)),
      sources_(std::move(sources)),
      board_(registrar(), freshBoard()),
      histories_(registrar(), buildHistories(sources_)) {}

AppModel::~AppModel() {
  stopGPUWorkingSetRefresh();
  stop();
  // Every read is cancelled before any is joined. A read ignores its stop token, though, so
  // clearing the list waits until its reader returns.
  for (auto& read : gpuReads_) read.task.cancel();
  // The tasks are joined here, before anything they hand work to goes.
  retired_.clear();
  retiredFeeds_.clear();
  gpuReads_.clear();
}

std::optional<MachineEntry> AppModel::entry(const MachineID& id) const {
  if (const MachineEntry* found = board().entry(id)) return *found;
  return std::nullopt;
}

std::shared_ptr<HistoryStore> AppModel::history(const MachineID& id) const {
  const auto& stores = histories();
  const auto found = stores.find(id);
  return found != stores.end() ? found->second : nullptr;
}

std::set<MachineID> AppModel::madeUpMachines() const {
  std::set<MachineID> madeUp;
  // A source counts as made up when its history goes under a name other than its machine's
  // identifier.
  for (const auto& source : sources_) {
    if (source->historyName() != source->machine().id.rawValue) madeUp.insert(source->machine().id);
  }
  return madeUp;
}

MachineBoard AppModel::freshBoard() const {
  std::vector<MachineInfo> machines;
  for (const auto& source : sources_) machines.push_back(source->machine());
  return MachineBoard(machines, clock_.now());
}

AppModel::Histories AppModel::buildHistories(const Sources& sources) const {
  Histories stores;
  for (const auto& source : sources) {
    const MachineID& id = source->machine().id;
    if (stores.contains(id)) continue;  // of two sources of one machine, the first one's
    // The wall clock is captured by reference and must outlive the store, which callers of
    // history() may share. The time zone is copied.
    stores.emplace(id, std::make_shared<HistoryStore>(
                           id, historyFile_(source->historyName()),
                           [&wall = wallClock_] { return wall.now(); },
                           [zone = timeZone_](WallTime time) -> std::optional<WallTime> {
                             return addingDays(time, -1, zone());
                           },
                           &main_));
  }
  return stores;
}

void AppModel::callHandlers() {
  // A copy: a handler may register another.
  const auto handlers = boardHandlers_;
  for (const auto& handler : handlers) handler();
}

void AppModel::start(std::vector<Completion> after) {
  if (isRunning()) return;
  // A stop request cannot be withdrawn, so each run needs a new source. Closures from the earlier
  // run keep the old token and stay stopped.
  run_ = std::stop_source();
  board_.set(freshBoard());
  // Must come before the stale check starts, which takes its first deadline from this value.
  publishNextStale();
  // The board has just been rebuilt, so the sizes learned earlier are put back from the model's
  // own map.
  for (const auto& [id, bytes] : gpuWorkingSets_) {
    board_.modify([&bytes = bytes, &id = id](MachineBoard& board) { board.setGPUWorkingSet(bytes, id); });
  }
  const std::stop_token run = run_.get_token();
  loadHistories(after, run);
  for (const auto& source : sources_) feeds_.push_back(feed(source, run));
  helpers_.insert(helpers_.begin(), staleCheck(run));
  callHandlers();
}

void AppModel::loadHistories(const std::vector<Completion>& after, std::stop_token run) {
  for (const auto& [id, store] : histories_.get()) {
    // Holds the store weakly, so a load still waiting when a restart replaces the store neither
    // keeps it alive nor runs.
    auto load = [alive = std::weak_ptr(alive_), run, weakStore = std::weak_ptr(store)] {
      auto target = weakStore.lock();
      if (!run.stop_requested() && !alive.expired() && target) target->loadSaved();
    };
    if (after.empty()) {
      load();  // loading itself runs in the store's background
      continue;
    }
    // The earlier stores' saves finish without the main thread; waiting for them is safe here.
    helpers_.emplace_back([after, load = std::move(load), &main = main_](std::stop_token stop) {
      // A new store may read the very file an earlier store is still saving, so loading waits for
      // all the saves.
      for (const Completion& save : after) save.wait();
      if (!stop.stop_requested()) main.post(load);
    });
  }
}

std::shared_ptr<AppModel::Feed> AppModel::feed(const std::shared_ptr<MachineSource>& source, std::stop_token run) {
  auto feed = std::make_shared<Feed>(source->updates(), source->machine().id);
  // Runs on the stream's thread, which ends before the model goes.
  auto tell = [this, run, alive = std::weak_ptr(alive_), weakFeed = std::weak_ptr(feed), pending = feed->pending] {
    // A burst of three signals before the drain begins posts one drain, which takes all the
    // waiting updates.
    if (pending->exchange(true)) return;
    main_.post([this, run, alive, weakFeed] {
      auto fed = weakFeed.lock();
      if (fed && !run.stop_requested() && !alive.expired()) drain(*fed, run);
    });
  };
  feed->stream.onReadiness(std::move(tell));
  return feed;
}

void AppModel::drain(Feed& feed, const std::stop_token& run) {
  // Cleared before reading, so an update arriving during the loop posts another drain. Clearing
  // afterwards could lose one that came between the last tryNext() and the store.
  feed.pending->store(false);
  // Ended before the drain: nothing more can come, so once it is drained the machine is gone.
  const bool ended = feed.stream.isFinished();
  while (auto update = feed.stream.tryNext()) {
    handle(*update);
    if (run.stop_requested()) return;  // a handler stopped the model
  }
  // A later drain finds the stream finished again; the exchange reports the end just once.
  if (ended && !std::exchange(feed.endReported, true)) streamEnded(feed.id);
}

void AppModel::handle(const MachineUpdate& update) {
  const Instant now = clock_.now();
  // The sample tick checks the other machines too, so while updates come the stale check
  // needs no wake-up of its own.
  board_.modify([&](MachineBoard& board) {
    board.apply(update, now);
    board.markStale(now);
  });
  publishNextStale();
  if (update.snapshot) {
    const auto& stores = histories_.get();
    if (auto store = stores.find(update.machineID); store != stores.end()) {
      store->second->record(*update.snapshot);
    }
  }
  callHandlers();
}

void AppModel::streamEnded(const MachineID& id) {
  board_.modify([&](MachineBoard& board) { board.streamEnded(id); });
  callHandlers();
}

Task AppModel::staleCheck(std::stop_token run) {
  return Task([this, run, alive = std::weak_ptr(alive_)](std::stop_token stop) mutable {
    // Nothing wakes this sleep when nextStale_ moves earlier, so its length is capped. If the
    // stale time was 40 s and an update moves it to 70 s, the task wakes at 40, sees that 70 is
    // still ahead and sleeps again.
    Instant deadline = std::min(Instant(Duration(nextStale_.load())), clock_.now() + staleCheckLongest);
    while (clock_.sleepUntil(deadline, staleCheckTolerance, stop)) {
      const Instant now = clock_.now();
      const Instant next = Instant(Duration(nextStale_.load()));
      if (next > now) {
        // Heard from meanwhile (checked then), or none can turn stale: sleep on. A machine heard
        // from later turns stale no earlier than the longest sleep from now.
        deadline = std::min(next, now + staleCheckLongest);
        continue;
      }
      main_.post([this, run, alive, now] {
        if (!run.stop_requested() && !alive.expired()) checkStale(now);
      });
      // The next period counts from the wake-up, not from the missed deadline.
      deadline = now + staleCheckInterval;
    }
  });
}

void AppModel::publishNextStale() {
  // The time crosses to the stale-check task as a tick count in an atomic, so the task need not
  // read the board. Instant::max() stands for no machine that can turn stale.
  nextStale_.store(board_.get().nextStaleAt().value_or(Instant::max()).time_since_epoch().count());
}

void AppModel::checkStale(Instant now) {
  // Works on a copy, so a check that finds nothing new neither replaces the board nor calls the
  // handlers.
  MachineBoard checked = board_.get();
  const bool changed = checked.markStale(now);
  if (changed) board_.set(std::move(checked));
  publishNextStale();
  if (changed) callHandlers();
}

void AppModel::retire(std::vector<Task>& tasks) {
  for (Task& task : tasks) {
    task.cancel();
    // Kept instead of destroyed, since destroying a task joins it and would hold up the caller.
    retired_.push_back(std::move(task));
  }
  tasks.clear();
}

void AppModel::stop() {
  run_.request_stop();
  for (auto& feed : feeds_) {
    feed->stream.cancel();
    retiredFeeds_.push_back(std::move(feed));
  }
  feeds_.clear();
  retire(helpers_);
}

std::vector<AppModel::Completion> AppModel::flushHistories() {
  std::vector<Completion> saves;
  for (const auto& [id, store] : histories_.get()) {
    if (auto save = store->flush()) saves.push_back(std::move(*save));
  }
  return saves;
}

bool AppModel::waitForFlushes(const std::vector<Completion>& saves, Duration limit) {
  // One deadline covers all the saves: with a limit of 2 s, three slow saves take 2 s in total,
  // not 6.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (const Completion& save : saves) {
    if (save.wait_until(deadline) != std::future_status::ready) return false;
  }
  return true;
}

void AppModel::restart(Sources sources) {
  // The order matters. start() returns at once while the model is running, and the old stores must
  // be flushed before they are replaced. Their saves go to start() so that loading waits for them.
  stop();
  std::vector<Completion> saves = flushHistories();
  sources_ = std::move(sources);
  histories_.set(buildHistories(sources_));
  start(std::move(saves));
}

void AppModel::refreshGPUWorkingSet(GPUWorkingSetReader reader, std::function<void()> done) {
  // Erasing joins the task, which is brief here because setting the flag is the last thing its
  // body does.
  std::erase_if(gpuReads_, [](const Read& read) { return read.finished->load(); });
  auto finished = std::make_shared<std::atomic<bool>>(false);
  Task task([this, reader = std::move(reader), done = std::move(done), finished,
             alive = std::weak_ptr(alive_)](std::stop_token) {
    const auto bytes = reader();
    main_.post([this, alive, bytes, done] {
      if (alive.expired()) return;
      applyGPUWorkingSet(bytes);
      // Called even when the reader found no value, so a caller waiting for the read always hears
      // of its end.
      if (done) done();
    });
    finished->store(true);
  });
  gpuReads_.push_back({std::move(task), std::move(finished)});
}

void AppModel::startGPUWorkingSetRefresh(GPUWorkingSetReader reader) {
  gpuRefresh_ = Task([this, reader = std::move(reader),
                      alive = std::weak_ptr(alive_)](std::stop_token stop) {
    // Reads once right away, then after each interval until the task is stopped.
    do {
      const auto bytes = reader();
      main_.post([this, alive, bytes] {
        if (!alive.expired()) applyGPUWorkingSet(bytes);
      });
    } while (clock_.sleepFor(gpuRefreshInterval, gpuRefreshTolerance, stop));
  });
}

void AppModel::stopGPUWorkingSetRefresh() { gpuRefresh_ = Task(); }

void AppModel::applyGPUWorkingSet(std::optional<std::uint64_t> bytes) {
  // A failed read keeps the last known size; only setGPUWorkingSet() called with no value removes
  // it.
  if (bytes) setGPUWorkingSet(bytes, MachineID::thisMac());
}

void AppModel::setGPUWorkingSet(std::optional<std::uint64_t> bytes, const MachineID& id) {
  const auto stored = gpuWorkingSets_.find(id);
  const auto current =
      stored != gpuWorkingSets_.end() ? std::optional(stored->second) : std::nullopt;
  // The periodic refresh mostly brings the same size, and this spares the handlers a call for it.
  if (current == bytes) return;
  if (bytes) {
    gpuWorkingSets_.insert_or_assign(id, *bytes);
  } else {
    gpuWorkingSets_.erase(id);
  }
  board_.modify([&](MachineBoard& board) { board.setGPUWorkingSet(bytes, id); });
  callHandlers();
}

}  // namespace vorbel
