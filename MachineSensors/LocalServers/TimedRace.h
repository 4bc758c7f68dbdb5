#pragma once
// Bounds a read in time: the operation runs on the calling thread while a timer sleeps on the
// given clock beside it, on a kept worker, since pollers race every few seconds. Whichever ends first decides; the other is cancelled, and the race
// returns only when both have ended, so an operation must stop promptly once its token is
// cancelled.
#include <atomic>
#include <optional>
#include <stop_token>
#include <utility>

#include "Platform/Base/Clock.h"
#include "Platform/Base/WorkerPool.h"

namespace vorbel {

// The operation's result, or nothing when the time ran out first (or `stop` was requested).
template <class Operation>
auto raceAgainstClock(Duration timeout, Operation&& operation, const Clock& clock, std::stop_token stop = {})
    -> std::optional<decltype(operation(std::stop_token()))> {
  enum : int { undecided, answered, timedOut };
  std::atomic<int> first{undecided};
  std::stop_source operationStop;
  std::stop_callback forward(stop, [&] { operationStop.request_stop(); });
  PooledTask timer = WorkerPool::shared().start([&](std::stop_token timerStop) {
    clock.sleepFor(timeout, Duration::zero(), timerStop);  // a cancelled sleep times out all the same
    int expected = undecided;
    first.compare_exchange_strong(expected, timedOut);
    operationStop.request_stop();
  });
  auto result = operation(operationStop.get_token());
  int expected = undecided;
  first.compare_exchange_strong(expected, answered);
  timer.cancel();
  timer.wait();
  if (first.load() != answered || stop.stop_requested()) return std::nullopt;
  return std::optional<decltype(result)>(std::move(result));
}

}  // namespace vorbel
