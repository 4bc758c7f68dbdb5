#pragma once
// Streams between a producer and a consumer.
//   LatestChannel<T>:    keeps only the newest element (the sample stream, alert checks).
//   UnboundedChannel<T>: keeps every element in order (progress, streamed replies).
// Each has two ends. The producer's end finishes the channel (the consumer drains what is
// buffered, then sees the end); the consumer's end cancels it (buffered elements are dropped
// and the producer's sends fail). Dropping an end does the same. Termination handlers run once,
// whichever end ends the channel first, so ending the consumer can cancel the producer's task.
// A consumer that does not wait on a thread of its own is told of each element by a readiness
// handler instead, and takes it with tryReceive.
#include "Platform/Base/StoppableCondition.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace vorbel {

namespace channel_detail {

template <class T>
class State {
 public:
  explicit State(std::size_t capacity) : capacity_(capacity) {}

  bool send(T value) {
    std::shared_ptr<const std::function<void()>> readiness;
    {
      std::lock_guard lock(mutex_);
      if (ended_) return false;
      if (capacity_ != 0 && buffer_.size() >= capacity_) buffer_.pop_front();
      buffer_.push_back(std::move(value));
      readiness = readiness_;
    }
    ready_.notify_all();
    if (readiness) (*readiness)();
    return true;
  }

  std::optional<T> receive(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, stop, [&] { return !buffer_.empty() || ended_; });
    return takeLocked();
  }

  std::optional<T> tryReceive() {
    std::lock_guard lock(mutex_);
    return takeLocked();
  }

  void end(bool dropBuffered) {
    std::vector<std::function<void()>> handlers;
    std::shared_ptr<const std::function<void()>> readiness;
    {
      std::lock_guard lock(mutex_);
      if (dropBuffered) buffer_.clear();
      if (ended_) return;
      ended_ = true;
      handlers.swap(handlers_);
      readiness = readiness_;
    }
    ready_.notify_all();
    for (auto& handler : handlers) handler();
    if (readiness && !dropBuffered) (*readiness)();  // the consumer knows when it cancels
  }

  void onReadiness(std::function<void()> handler) {
    auto shared = std::make_shared<const std::function<void()>>(std::move(handler));
    bool already = false;
    {
      std::lock_guard lock(mutex_);
      readiness_ = shared;
      already = ended_ || !buffer_.empty();
    }
    if (already) (*shared)();
  }

  bool isEnded() const {
    std::lock_guard lock(mutex_);
    return ended_;
  }

  void onTermination(std::function<void()> handler) {
    {
      std::lock_guard lock(mutex_);
      if (!ended_) {
        handlers_.push_back(std::move(handler));
        return;
      }
    }
    handler();  // already over: tell the producer at once
  }

 private:
  std::optional<T> takeLocked() {
    if (buffer_.empty()) return std::nullopt;
    std::optional<T> value(std::move(buffer_.front()));
    buffer_.pop_front();
    return value;
  }

  const std::size_t capacity_;  // 0: unbounded
  mutable std::mutex mutex_;
  StoppableCondition ready_;
  std::deque<T> buffer_;
  bool ended_ = false;
  std::vector<std::function<void()>> handlers_;
  std::shared_ptr<const std::function<void()>> readiness_;  // the consumer's, if it has one
};

}  // namespace channel_detail

template <class T>
class ChannelSender {
 public:
  explicit ChannelSender(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}
  ChannelSender(ChannelSender&&) noexcept = default;
  ChannelSender& operator=(ChannelSender&& other) noexcept {
    if (this != &other) {
      finish();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~ChannelSender() { finish(); }

  // False once the channel has ended; the element is then dropped.
  bool send(T value) { return state_ && state_->send(std::move(value)); }
  void finish() {
    if (state_) state_->end(false);
  }
  bool isFinished() const { return !state_ || state_->isEnded(); }
  // Runs `handler` once when the channel ends, or at once if it has ended.
  void onTermination(std::function<void()> handler) {
    if (state_) state_->onTermination(std::move(handler));
  }

 private:
  std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
class ChannelReceiver {
 public:
  explicit ChannelReceiver(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}
  ChannelReceiver(ChannelReceiver&&) noexcept = default;
  ChannelReceiver& operator=(ChannelReceiver&& other) noexcept {
    if (this != &other) {
      cancel();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~ChannelReceiver() { cancel(); }

  // Blocks for the next element; nullopt when the channel has ended and is drained, or when
  // `stop` was requested.
  std::optional<T> receive(std::stop_token stop = {}) {
    return state_ ? state_->receive(std::move(stop)) : std::nullopt;
  }
  std::optional<T> tryReceive() { return state_ ? state_->tryReceive() : std::nullopt; }
  // Runs `handler` after every element sent and when the producer finishes, on the thread
  // that sent or finished, and at once when an element already waits or the channel has
  // ended; it must not block. Replaces an earlier handler.
  void onReadiness(std::function<void()> handler) {
    if (state_) state_->onReadiness(std::move(handler));
  }
  void cancel() {
    if (state_) state_->end(true);
  }
  bool isFinished() const { return !state_ || state_->isEnded(); }

 private:
  std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
struct Channel {
  ChannelSender<T> sender;
  ChannelReceiver<T> receiver;
};

template <class T>
struct LatestChannel {
  static Channel<T> make() {
    auto state = std::make_shared<channel_detail::State<T>>(1);
    return {ChannelSender<T>(state), ChannelReceiver<T>(state)};
  }
};

template <class T>
struct UnboundedChannel {
  static Channel<T> make() {
    auto state = std::make_shared<channel_detail::State<T>>(0);
    return {ChannelSender<T>(state), ChannelReceiver<T>(state)};
  }
};

}  // namespace vorbel
