#include "Platform/Base/WorkerPool.h"

#include <utility>

namespace vorbel {

struct PooledTask::Job {
  std::function<void(std::stop_token)> body;
  std::stop_source stop;
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::thread::id runner;  // the worker running the body
};

PooledTask& PooledTask::operator=(PooledTask&& other) noexcept {
  if (this != &other) {
    reset();
    job_ = std::move(other.job_);
  }
  return *this;
}

void PooledTask::cancel() {
  if (job_) job_->stop.request_stop();
}

void PooledTask::wait() {
  if (!job_) return;
  std::unique_lock lock(job_->mutex);
  if (job_->runner == std::this_thread::get_id()) return;  // a body cannot wait for itself
  job_->finished.wait(lock, [&] { return job_->done; });
}

bool PooledTask::isRunning() const {
  if (!job_) return false;
  std::lock_guard lock(job_->mutex);
  return !job_->done;
}

void PooledTask::reset() {
  if (!job_) return;
  cancel();
  wait();
  job_.reset();
}

WorkerPool& WorkerPool::shared() {
  static auto* pool = new WorkerPool;  // never destroyed: workers may be waiting at exit
  return *pool;
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    for (auto& job : queue_) job->stop.request_stop();
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

PooledTask WorkerPool::start(std::function<void(std::stop_token)> body) {
  auto job = std::make_shared<PooledTask::Job>();
  job->body = std::move(body);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(job);
    if (idle_ < queue_.size()) workers_.emplace_back([this] { work(); });
  }
  wake_.notify_one();
  return PooledTask(job);
}

std::size_t WorkerPool::workerCount() const {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  ++idle_;
  for (;;) {
    wake_.wait(lock, [&] { return ending_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // ending, nothing left to run
    auto job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    {
      std::lock_guard jobLock(job->mutex);
      job->runner = std::this_thread::get_id();
    }
    if (!job->stop.stop_requested()) job->body(job->stop.get_token());
    std::function<void(std::stop_token)> spent;
    {
      std::lock_guard jobLock(job->mutex);
      spent = std::move(job->body);
      job->body = nullptr;
    }
    spent = nullptr;  // what it holds goes now, not with the handle
    lock.lock();
    // Idle again before the task reports done, so a start right after `wait` reuses this worker.
    ++idle_;
    {
      std::lock_guard jobLock(job->mutex);
      job->done = true;
    }
    job->finished.notify_all();
  }
}

}  // namespace vorbel
