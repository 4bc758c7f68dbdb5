#pragma once
// A condition variable for std::mutex whose waits also end when a stop is requested, as
// std::condition_variable_any's do. That one notifies while holding a lock of its own, so a
// waiter woken on another core often finds the lock still held and sleeps on it once more: two
// wake-ups for every hand-over, once a second on each of the app's streams. Here a notify takes
// no lock, and a notified waiter wakes once.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <utility>

namespace vorbel {

class StoppableCondition {
 public:
  void notify_one() noexcept { condition_.notify_one(); }
  void notify_all() noexcept { condition_.notify_all(); }

  template <class Predicate>
  void wait(std::unique_lock<std::mutex>& lock, Predicate ready) {
    condition_.wait(lock, std::move(ready));
  }

  template <class Rep, class Period, class Predicate>
  bool wait_for(std::unique_lock<std::mutex>& lock, const std::chrono::duration<Rep, Period>& limit,
                Predicate ready) {
    return condition_.wait_for(lock, limit, std::move(ready));
  }

  // Waits until `ready` holds (true) or `stop` is requested first (false). `lock` is held
  // whenever `ready` is asked, and on return.
  template <class Predicate>
  bool wait(std::unique_lock<std::mutex>& lock, std::stop_token stop, Predicate ready) {
    while (!ready()) {
      if (stop.stop_requested()) return false;
      if (stop.stop_possible()) {
        waitOnce(lock, stop, ready);
      } else {
        condition_.wait(lock);
      }
    }
    return true;
  }

 private:
  // One wait that a stop request ends too. The request's callback takes the mutex before it
  // notifies, so it cannot fall between the last check and the wait. The mutex is not held
  // where the callback is made or dropped: dropping it waits for a callback running on the
  // requesting thread, which may be waiting for the mutex.
  template <class Predicate>
  void waitOnce(std::unique_lock<std::mutex>& lock, const std::stop_token& stop, Predicate& ready) {
    std::mutex& mutex = *lock.mutex();
    lock.unlock();
    {
      std::stop_callback wake(stop, [this, &mutex] {
        std::lock_guard guard(mutex);
        condition_.notify_all();
      });
      lock.lock();
      if (!ready() && !stop.stop_requested()) condition_.wait(lock);
      lock.unlock();
    }
    lock.lock();
  }

  std::condition_variable condition_;
};

}  // namespace vorbel
