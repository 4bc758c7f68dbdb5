#pragma once
// The consumer's end of a sampling task's stream: it holds at most one undelivered element
// (the newest) and owns the task. Cancelling or dropping the stream ends the task; dropping
// also waits for it to return, so the task never outlives the clocks and state it uses.
#include <functional>
#include <optional>
#include <stop_token>
#include <utility>

#include "Platform/Base/Channel.h"
#include "Platform/Base/Task.h"

namespace vorbel {

template <class T>
class SampleStream {
 public:
  SampleStream(ChannelReceiver<T> receiver, Task task)
      : task_(std::move(task)), receiver_(std::move(receiver)) {}
  SampleStream(SampleStream&&) noexcept = default;
  SampleStream& operator=(SampleStream&&) noexcept = default;

  // Blocks for the next element; none once the stream has ended or `stop` was requested.
  std::optional<T> next(std::stop_token stop = {}) { return receiver_.receive(std::move(stop)); }
  std::optional<T> tryNext() { return receiver_.tryReceive(); }
  // For a consumer without a thread of its own: `handler` runs, on the task's thread, after
  // each element and when the task finishes the stream (at once if an element waits or the
  // stream has ended); it must not block.
  void onReadiness(std::function<void()> handler) { receiver_.onReadiness(std::move(handler)); }

  // Ends the stream without waiting: the task stops at its next sleep (a sample under way
  // finishes first).
  void cancel() { receiver_.cancel(); }
  bool isFinished() const { return receiver_.isFinished(); }

  // Waits until the task has returned (after the stream was cancelled).
  void waitForEnd() { task_.wait(); }

 private:
  // Destroyed in reverse: the receiver cancels the stream first, then the task is joined.
  Task task_;
  ChannelReceiver<T> receiver_;
};

}  // namespace vorbel
