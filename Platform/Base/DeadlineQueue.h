#pragma once
// Actions due at deadlines of one clock, run on one kept thread. Many waits for a deadline
// (every held figure of a window has one) then cost no thread each: the thread sleeps until the
// earliest deadline, a later one added or any one cancelled does not wake it, and deadlines
// that fall within the tolerance of the earliest are run on the same wake-up.
#include "Platform/Base/Clock.h"
#include "Platform/Base/StoppableCondition.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace vorbel {

class DeadlineQueue {
 public:
  // Cancels its action when destroyed; once that returns, the action is not running and will
  // not run. It must not outlive its queue.
  class Handle;

  static constexpr Duration defaultTolerance = std::chrono::milliseconds(50);

  // `clock` must outlive the queue. The thread starts with the first action.
  explicit DeadlineQueue(const Clock& clock, Duration tolerance = defaultTolerance);
  ~DeadlineQueue();  // drops the actions not run yet
  DeadlineQueue(const DeadlineQueue&) = delete;
  DeadlineQueue& operator=(const DeadlineQueue&) = delete;

  // Runs `action` on the queue's thread once `deadline` has passed on the clock, at most the
  // tolerance late.
  [[nodiscard]] Handle schedule(Instant deadline, std::function<void()> action);
  std::size_t pendingCount() const;

 private:
  using Key = std::pair<Instant, std::uint64_t>;  // deadline, then order of scheduling
  void cancel(const Key& key);
  void run(std::stop_token stop);
  void runDue(std::unique_lock<std::mutex>& lock);

  const Clock& clock_;
  const Duration tolerance_;
  mutable std::mutex mutex_;
  StoppableCondition changed_;
  std::map<Key, std::function<void()>> actions_;
  std::uint64_t nextID_ = 1;
  std::uint64_t runningID_ = 0;         // the action running now, 0 when none
  std::stop_source sleepInterrupt_;     // ends the thread's sleep when an earlier deadline comes
  Instant sleepingUntil_ = Instant::max();
  std::jthread thread_;
};

class DeadlineQueue::Handle {
 public:
  Handle() = default;
  Handle(DeadlineQueue* queue, Key key) : queue_(queue), key_(key) {}
  Handle(Handle&& other) noexcept : queue_(std::exchange(other.queue_, nullptr)), key_(other.key_) {}
  Handle& operator=(Handle&& other) noexcept;
  ~Handle() { cancel(); }
  void cancel();

 private:
  DeadlineQueue* queue_ = nullptr;
  Key key_;
};

}  // namespace vorbel
