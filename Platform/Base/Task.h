#pragma once
// A cancellable background task: a thread whose body receives a stop token. Destroying the
// task cancels it and waits for the body to return, so a task never outlives its owner.
#include <stop_token>
#include <thread>
#include <utility>

namespace vorbel {

class Task {
 public:
  Task() = default;

  // `body` is called as body(std::stop_token) on a new thread.
  template <class Body>
  explicit Task(Body&& body) : thread_(std::forward<Body>(body)) {}

  Task(Task&&) noexcept = default;
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      reset();
      thread_ = std::move(other.thread_);
    }
    return *this;
  }
  ~Task() { reset(); }

  void cancel() { thread_.request_stop(); }
  bool isCancelled() const { return thread_.get_stop_token().stop_requested(); }
  bool isRunning() const { return thread_.joinable(); }
  std::stop_source stopSource() { return thread_.get_stop_source(); }

  // Waits for the body to return (without cancelling it).
  void wait() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  }

 private:
  void reset() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();  // a task ending itself cannot join its own thread
    } else {
      thread_.join();
    }
  }

  std::jthread thread_;
};

}  // namespace vorbel
