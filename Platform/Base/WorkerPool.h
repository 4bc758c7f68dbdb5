#pragma once
// Background work on kept threads: a body runs on an idle worker, or on a new one when all
// are busy, and the worker waits for the next body afterwards, so short-lived work (a view's
// task restarted for every new id) starts no thread of its own. Idle workers sleep on a
// condition variable and cost no wake-ups.
//
// A PooledTask handle cancels its body when destroyed and waits for it to return, so a body
// never outlives its owner, as a Task's thread does not.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace vorbel {

class PooledTask {
 public:
  struct Job;
  PooledTask() = default;
  explicit PooledTask(std::shared_ptr<Job> job) : job_(std::move(job)) {}
  PooledTask(PooledTask&&) noexcept = default;
  PooledTask& operator=(PooledTask&& other) noexcept;
  ~PooledTask() { reset(); }

  void cancel();
  // Waits for the body to return (without cancelling it).
  void wait();
  bool isRunning() const;

 private:
  void reset();
  std::shared_ptr<Job> job_;
};

class WorkerPool {
 public:
  WorkerPool() = default;
  ~WorkerPool();  // cancels the bodies not started, waits for the running ones
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The pool views' tasks run on; it lasts as long as the program.
  static WorkerPool& shared();

  // Runs body(stop_token) on a kept worker.
  PooledTask start(std::function<void(std::stop_token)> body);
  std::size_t workerCount() const;

 private:
  void work();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<PooledTask::Job>> queue_;
  std::vector<std::thread> workers_;
  std::size_t idle_ = 0;
  bool ending_ = false;
};

}  // namespace vorbel
