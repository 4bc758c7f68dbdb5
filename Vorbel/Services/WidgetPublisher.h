#pragma once
// The app's side of the desktop widgets: decides when the shared snapshot file is written and
// when the widget host is asked to reload every timeline. It follows the board (waiting up to
// 10 s after a data source starts for machines still waiting), rewrites the file on a 15 s
// heartbeat, re-reads which stats the placed stat widgets show every fourth beat, catches up
// 2 s after the screens wake, writes at once when the temperature unit changes, and at quit
// writes the machines as stopped and waits at most 1 s for that write.
//
// Everything runs on the main thread; the writes run on the writer's own thread. Without the
// app-group container the publisher stays inert.
#include "MonitorModel/AppModel.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/Expected.h"
#include "Platform/Base/MainExecutor.h"
#include "Platform/Base/Task.h"
#include "Platform/Base/WallClock.h"
#include "Platform/Desktop/Power/SleepWake.h"
#include "VorbelWidgets/Configuration/PlacedWidgets.h"
#include "ZidedezUzar/WidgetFeed/SharedSnapshotStore.h"

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <unordered_set>

namespace vorbel {

class WidgetPublisher {
 public:
  static constexpr std::chrono::seconds settleWindow{10};
  static constexpr std::chrono::seconds heartbeat{15};
  static constexpr std::chrono::seconds heartbeatTolerance{3};
  static constexpr std::uint64_t pickRefreshBeats = 4;
  static constexpr std::chrono::seconds wakeDelay{2};
  static constexpr std::chrono::seconds wakeSpacing{30};
  static constexpr std::chrono::milliseconds quitWait{1000};

  struct Services {
    AppModel& model;
    MainExecutor& main;
    const Clock& clock;  // continuous
    const WallClock& wallClock;
    // The app-group container; none turns the feed off.
    std::optional<SharedSnapshotStore> store;
    // The placed widgets as the widget host keeps them; an error keeps the picks in force.
    std::function<Expected<PlacedWidgets, std::string>()> readPlacedWidgets;
    // Asks the widget host to reload every timeline; called on the main thread.
    std::function<void()> reloadAllTimelines;
    SleepWakeSource* sleepWake = nullptr;
    // Replaces the store's own write (tests fail or hold writes with it).
    SharedSnapshotWriter::Write write;
  };

  explicit WidgetPublisher(Services services);
  ~WidgetPublisher();
  WidgetPublisher(const WidgetPublisher&) = delete;
  WidgetPublisher& operator=(const WidgetPublisher&) = delete;

  bool isOn() const { return writer_ != nullptr; }
  // Writes the file at once with a reload, settling and spacing aside (the temperature unit changed).
  void publishNow();
  // The quit: ends the heartbeat, writes every machine stopped and waits at most quitWait.
  void willTerminate();

  const std::unordered_set<WidgetStatPick>& picks() const { return picks_; }
  const WidgetWriteLedger& ledger() const { return ledger_; }
  // The write handed over last; ready once it finished, its landing work done (tests wait on it).
  const std::shared_future<void>& lastWrite() const { return lastWrite_; }

 private:
  void observeBoard();
  void sourceSwapped(const MachineBoard& board);
  void boardChanged(const MachineBoard& board);
  void refreshPicks();
  void beat(std::uint64_t count);
  void screensDidWake();
  void catchUpAfterWake();
  WidgetReloadKey reloadKey(const std::vector<MachineEntry>& machines, bool holding) const;
  bool isSettling(const WidgetReloadKey& key, WallTime now) const;
  std::optional<SharedSnapshotFile> makeFile(const MachineBoard& board, WallTime now) const;
  void write(SharedSnapshotFile file, std::optional<WidgetReloadKey> reloadKey, WallTime at);

  Services services_;
  WallTime settleStartedAt_;
  std::optional<Instant> boardStartedAt_;
  WidgetWriteLedger ledger_;
  std::unique_ptr<SharedSnapshotWriter> writer_;
  std::unordered_set<WidgetStatPick> picks_;
  std::shared_future<void> lastWrite_;
  Task ticker_;
  Task wakeDelay_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorbel
