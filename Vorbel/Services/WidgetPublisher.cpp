/*
 * Turns board changes, a heartbeat, screen wakes and the quit into writes of the shared snapshot
 * file and reload requests. The board, beat and wake paths build a reload key and drop out while
 * the board is still settling; otherwise makeFile builds the file and write hands it to the
 * writer. The ledger, shared with the writer, holds the last file and reload against which the
 * next decision is measured. Work from other threads is posted to the main thread and first checks
 * a weak pointer to alive_, so it does nothing once the publisher is gone.
 */
#include "Vorbel/Services/WidgetPublisher.h"

#include "Platform/Base/Log.h"
#include "Vorbel/Startup/Following.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

#include <atomic>

namespace vorbel {

namespace {

const Logger& log() {
  static const Logger logger("widget-feed");
  return logger;
}

}  // namespace

WidgetPublisher::WidgetPublisher(Services services)
    : services_(std::move(services)), settleStartedAt_(services_.wallClock.now()) {
  // Returning here leaves writer_ null and starts no observer, ticker or wake handler. publishNow
  // may still be called: it ends in write, which returns without a writer.
  if (!services_.store) return;  // the feed is off; finding the app group said why
  auto report = [](LogLevel level, const std::string& message) { log().write(level, message); };
  writer_ = services_.write ? std::make_unique<SharedSnapshotWriter>(ledger_, services_.write, report)
                            : std::make_unique<SharedSnapshotWriter>(ledger_, *services_.store, report);
  observeBoard();
  services_.main.post([this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) refreshPicks();
  });
  ticker_ = Task([this, alive = std::weak_ptr<int>(alive_)](std::stop_token stop) {
    for (std::uint64_t count = 0; services_.clock.sleepFor(heartbeat, heartbeatTolerance, stop); ++count) {
      // The stop token is checked again on the main thread, because a beat may already be queued
      // when willTerminate cancels the ticker; run late, it would write live machines over the
      // stopped ones.
      services_.main.post([this, alive, stop, count] {
        if (!alive.expired() && !stop.stop_requested()) beat(count);
      });
    }
  });
  if (services_.sleepWake) {
    services_.sleepWake->setOnScreensDidWake([this, alive = std::weak_ptr<int>(alive_)] {
      if (!alive.expired()) screensDidWake();
    });
  }
}

WidgetPublisher::~WidgetPublisher() {
  // Goes first, so that closures already posted find their weak pointer expired before the members
  // they use are torn down.
  alive_.reset();
  if (services_.sleepWake && writer_) services_.sleepWake->setOnScreensDidWake({});
  ticker_ = Task();
  wakeDelay_ = Task();
  writer_.reset();  // finishes the writes handed over
}

void WidgetPublisher::observeBoard() {
  followChanges(services_.main, alive_, [this] { return &services_.model.board(); },
                [this](const MachineBoard* board) {
                  // boardStartedAt_ starts empty, so the first board with a start time counts as a
                  // swap too. The swap is handled before boardChanged, which then measures
                  // settling from the new start.
                  if (boardStartedAt_ != board->startedAt()) sourceSwapped(*board);
                  boardChanged(*board);
                });
}

void WidgetPublisher::sourceSwapped(const MachineBoard& board) {
  const WallTime now = services_.wallClock.now();
  boardStartedAt_ = board.startedAt();
  settleStartedAt_ = now;
  // The file comes from the last one written rather than from the new board, and goes out with a
  // reload key without asking isSettling. Without such a file, only the settle window restarts.
  const auto file = SharedSnapshotFile::afterSourceSwap(ledger_.lastWritten(), services_.model.madeUpMachines(), now);
  if (!file) return;
  const auto last = ledger_.lastReload();
  write(*file, WidgetReloadKey::make(*file, last ? std::optional(last->key) : std::nullopt, picks_), now);
}

WidgetReloadKey WidgetPublisher::reloadKey(const std::vector<MachineEntry>& machines, bool holding) const {
  // With holding, the key is made in view of the last reload's key; publishNow passes false and
  // gets a key from the present machines alone.
  const auto last = holding ? ledger_.lastReload() : std::nullopt;
  return WidgetReloadKey::make(machines, last ? std::optional(last->key) : std::nullopt, picks_);
}

bool WidgetPublisher::isSettling(const WidgetReloadKey& key, WallTime now) const {
  // An unsettled key holds writes only within the window: started at 100 s, it holds at 109 s (9 <
  // 10) and no longer at 110 s. A settled key is not held at all.
  return !key.isSettled() && now - settleStartedAt_ < settleWindow;
}

void WidgetPublisher::boardChanged(const MachineBoard& board) {
  const WallTime now = services_.wallClock.now();
  WidgetReloadKey key = reloadKey(board.machines(), true);
  if (isSettling(key, now)) return;
  if (!WidgetReloadPolicy::shouldReload(ledger_.lastReload(), key, ledger_.lastWriteAt(), now)) return;
  if (auto file = makeFile(board, now)) write(std::move(*file), std::move(key), now);
}

void WidgetPublisher::refreshPicks() {
  if (!services_.readPlacedWidgets) return;
  const auto placed = services_.readPlacedWidgets();
  if (!placed) {
    log().debug("placed widgets not read, the stat picks stay: {}", placed.error());
    return;
  }
  picks_ = statPicks(*placed);
}

void WidgetPublisher::beat(std::uint64_t count) {
  // Beats 0, 4, 8 and so on re-read the picks, about once a minute at 15 s a beat. This comes
  // before the key is built, since the key takes in picks_.
  if (count % pickRefreshBeats == 0) refreshPicks();
  const MachineBoard& board = services_.model.board();
  const WallTime now = services_.wallClock.now();
  WidgetReloadKey key = reloadKey(board.machines(), true);
  if (isSettling(key, now)) return;
  const bool due = WidgetReloadPolicy::shouldReload(ledger_.lastReload(), key, ledger_.lastWriteAt(), now);
  // The file is rewritten on each beat past settling, even when no reload is due; the empty key
  // then makes write record no reload.
  if (auto file = makeFile(board, now)) write(std::move(*file), due ? std::optional(std::move(key)) : std::nullopt, now);
}

void WidgetPublisher::screensDidWake() {
  // Once the ticker is cancelled at quit, a wake starts nothing. catchUpAfterWake asks again,
  // because the quit can fall within the delay.
  if (!ticker_.isRunning() || ticker_.isCancelled()) return;
  wakeDelay_ = Task([this, alive = std::weak_ptr<int>(alive_)](std::stop_token stop) {
    // Also a delay cut short catches up, unless the publisher is ending.
    services_.clock.sleepFor(wakeDelay, Duration::zero(), stop);
    services_.main.post([this, alive] {
      if (!alive.expired()) catchUpAfterWake();
    });
  });
}

void WidgetPublisher::catchUpAfterWake() {
  if (!ticker_.isRunning() || ticker_.isCancelled()) return;
  const WallTime now = services_.wallClock.now();
  if (!WidgetReloadPolicy::shouldReloadOnWake(ledger_.lastReload(), now)) return;
  const MachineBoard& board = services_.model.board();
  WidgetReloadKey key = reloadKey(board.machines(), true);
  if (isSettling(key, now)) return;
  if (auto file = makeFile(board, now)) write(std::move(*file), std::move(key), now);
}

void WidgetPublisher::publishNow() {
  const MachineBoard& board = services_.model.board();
  const WallTime now = services_.wallClock.now();
  WidgetReloadKey key = reloadKey(board.machines(), false);
  if (auto file = makeFile(board, now)) write(std::move(*file), std::move(key), now);
}

void WidgetPublisher::willTerminate() {
  ticker_.cancel();
  if (!writer_) return;
  const WallTime now = services_.wallClock.now();
  const auto file = makeFile(services_.model.board(), now);
  if (!file) return;
  // The host is asked to reload from here, once the write landed: the main thread is blocked
  // meanwhile and its queue may never run again.
  auto landed = std::make_shared<std::atomic<bool>>(false);
  // The flag is shared rather than local because after a timeout the writer may still call back
  // when this method has returned. A write that finished without landing leaves it false, and no
  // reload is asked for.
  const bool finished = writer_->writeAndWait(file->stopping(std::nullopt, now), quitWait, [landed] { *landed = true; });
  if (!finished) {
    log().error("Shared snapshot write at quit did not land in time");
    return;
  }
  if (*landed && services_.reloadAllTimelines) services_.reloadAllTimelines();
}

std::optional<SharedSnapshotFile> WidgetPublisher::makeFile(const MachineBoard& board, WallTime now) const {
  std::unordered_map<MachineID, std::shared_ptr<const HistoryStore>> histories;
  for (const MachineID& id : board.order()) {
    // A machine without a history is left out of the map; it stays in the board that is passed
    // along.
    if (auto history = services_.model.history(id)) histories.emplace(id, std::move(history));
  }
  auto file = SharedSnapshotFile::make(board, histories, services_.model.madeUpMachines(), now);
  if (file) file->temperatureUnit = currentTemperatureUnit();
  return file;
}

void WidgetPublisher::write(SharedSnapshotFile file, std::optional<WidgetReloadKey> reloadKey, WallTime at) {
  if (!writer_) return;
  std::optional<WidgetWriteLedger::Recorded> reload;
  // The reload is recorded on handing over, not on landing, so a decision made while the write is
  // under way already counts it.
  if (reloadKey) reload = ledger_.recordReload(std::move(*reloadKey), at);
  lastWrite_ = writer_->enqueue(std::move(file), std::move(reload), at,
                                [main = &services_.main, reloadAll = services_.reloadAllTimelines, alive = std::weak_ptr<int>(alive_)] {
                                  main->post([reloadAll, alive] {
                                    if (!alive.expired() && reloadAll) reloadAll();
                                  });
                                });
}

}  // namespace vorbel
