#pragma once
// Keeps the detail window's list of what keeps this machine awake current while that window is
// visible: one reading at once when started, then one every 30 s on the continuous clock; a
// failed read is stored as unreadable. Stopping sets the list back to not read yet at once, so
// the window never shows stale holds, and a reading that arrives after the stop is dropped.
// Used on the main thread; readings are taken off it.
#include <functional>
#include <memory>
#include <optional>

#include "Platform/Base/Clock.h"
#include "Platform/Base/MainExecutor.h"
#include "Platform/Base/Task.h"
#include "ZidedezUzar/Snapshot/SleepHolds.h"

namespace vorbel {

class SleepHoldsPoller {
 public:
  static constexpr Duration interval = std::chrono::seconds(30);

  // `read` runs off the main thread and answers nothing when the holds cannot be read; `store`
  // gets each reading on the main thread (and "not read yet" when stopped). The clock and the
  // executor must outlive the poller.
  using Read = std::function<std::optional<SleepHolds>()>;
  using Store = std::function<void(SleepHoldsReading)>;
  SleepHoldsPoller(Read read, Store store, const Clock& clock, MainExecutor& main);
  ~SleepHoldsPoller();

  // Idempotent in both states: its caller calls it on every refresh of the window.
  void setRunning(bool running);
  bool isRunning() const { return task_.isRunning(); }

 private:
  Read read_;
  Store store_;
  const Clock& clock_;
  MainExecutor& main_;
  Task task_;
  // Readings check it on the main thread before they are stored.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorbel
