#pragma once
// The main actor: work that must run on the main thread is posted to it. The application
// implements it over the Qt event loop; tests use ManualExecutor and run what was posted
// when they choose.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace vorbel {

class MainExecutor {
 public:
  virtual ~MainExecutor() = default;
  // Safe to call from any thread; `work` runs later on the main thread, in posting order.
  virtual void post(std::function<void()> work) = 0;
};

class ManualExecutor final : public MainExecutor {
 public:
  void post(std::function<void()> work) override {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
    }
    posted_.notify_all();
  }

  // Waits until work is pending, for work another thread is about to post. False when none
  // came within `limit` of real time, so a broken test fails instead of hanging.
  bool waitForWork(std::chrono::nanoseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, limit, [this] { return !queue_.empty(); });
  }

  // Runs the oldest posted work item; false when there was none.
  bool runOne() {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return false;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    work();
    return true;
  }

  // Runs posted work, including work posted meanwhile, until none is left. Returns the count.
  std::size_t runUntilIdle() {
    std::size_t count = 0;
    while (runOne()) ++count;
    return count;
  }

  std::size_t pendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace vorbel
