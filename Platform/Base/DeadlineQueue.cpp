/*
 * Keeps actions in a map sorted by deadline and runs them on one thread, started by the first
 * schedule(). That thread sleeps and runs actions with the mutex released, so other threads can
 * schedule and cancel meanwhile. Handles reach back into the queue to erase their action by key.
 */
#include "Platform/Base/DeadlineQueue.h"

namespace vorbel {

DeadlineQueue::Handle& DeadlineQueue::Handle::operator=(Handle&& other) noexcept {
  if (this != &other) {
    cancel();
    queue_ = std::exchange(other.queue_, nullptr);
    key_ = other.key_;
  }
  return *this;
}

void DeadlineQueue::Handle::cancel() {
  if (auto* queue = std::exchange(queue_, nullptr)) queue->cancel(key_);
}

DeadlineQueue::DeadlineQueue(const Clock& clock, Duration tolerance) : clock_(clock), tolerance_(tolerance) {}

DeadlineQueue::~DeadlineQueue() {
  {
    std::lock_guard lock(mutex_);
    // Clearing first leaves runDue nothing more to start, so the join below waits at most for the
    // action running now.
    actions_.clear();
    sleepInterrupt_.request_stop();
  }
  if (thread_.joinable()) {
    thread_.request_stop();
    thread_.join();
  }
}

DeadlineQueue::Handle DeadlineQueue::schedule(Instant deadline, std::function<void()> action) {
  Key key;
  {
    std::lock_guard lock(mutex_);
    key = Key{deadline, nextID_++};
    actions_.emplace(key, std::move(action));
    if (!thread_.joinable()) {
      thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
    } else if (deadline + tolerance_ < sleepingUntil_) {
      // With a tolerance of 50 ms and a sleep until 1050, a deadline of 990 interrupts (1040 <
      // 1050), while 1020 does not and is run at 1050.
      sleepInterrupt_.request_stop();  // asleep until later than this one is due
    }
  }
  changed_.notify_all();  // outside the lock, so the thread does not wake into it
  return Handle(this, key);
}

std::size_t DeadlineQueue::pendingCount() const {
  std::lock_guard lock(mutex_);
  return actions_.size();
}

void DeadlineQueue::cancel(const Key& key) {
  std::unique_lock lock(mutex_);
  // Finds nothing if the action is already running, because runDue takes it out of the map first;
  // runningID_ covers that case.
  actions_.erase(key);
  // An action running now finishes before its handle is gone (unless it cancels itself).
  if (runningID_ == key.second && std::this_thread::get_id() != thread_.get_id()) {
    changed_.wait(lock, [&] { return runningID_ != key.second; });
  }
}

void DeadlineQueue::run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    if (actions_.empty()) {
      changed_.wait(lock, stop, [this] { return !actions_.empty(); });
      continue;
    }
    // Sleep until the earliest deadline may be run late, so the ones close behind it go along.
    sleepingUntil_ = actions_.begin()->first.first + tolerance_;
    // A stop request cannot be withdrawn, so each sleep needs a fresh source.
    sleepInterrupt_ = std::stop_source();
    const Instant until = sleepingUntil_;
    std::stop_token interrupt = sleepInterrupt_.get_token();
    std::stop_callback ending(stop, [source = sleepInterrupt_]() mutable { source.request_stop(); });
    lock.unlock();
    clock_.sleepUntil(until, Duration::zero(), interrupt);
    lock.lock();
    sleepingUntil_ = Instant::max();
    runDue(lock);
  }
}

void DeadlineQueue::runDue(std::unique_lock<std::mutex>& lock) {
  const Instant now = clock_.now();
  while (!actions_.empty() && actions_.begin()->first.first <= now) {
    // Extracting the node keeps the action alive while unlocked, and lets it call schedule() or
    // cancel its own handle without deadlock.
    auto due = actions_.extract(actions_.begin());
    runningID_ = due.key().second;
    lock.unlock();
    due.mapped()();
    lock.lock();
    runningID_ = 0;
    changed_.notify_all();
  }
}

}  // namespace vorbel
