#pragma once
// Drives a poller's task by a fake clock: a pass has run once the task sleeps again for one of
// its pauses (its requests' time limits sleep on the same clock, for a shorter time).
#include <chrono>
#include <thread>
#include <vector>

#include "Platform/Base/FakeClock.h"

namespace vorbel::testing {

// Waits until the task sleeps for one of `pauses`, having asked for more than `sleepsBefore`
// sleeps in all. False when that does not happen within 10 s of real time.
inline bool awaitPause(const FakeClock& clock, std::size_t sleepsBefore, const std::vector<Duration>& pauses) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < giveUp) {
    const auto sleeps = clock.sleeps();
    if (sleeps.size() > sleepsBefore && clock.sleeperCount() >= 1) {
      const Duration pause = sleeps.back().deadline - clock.now();
      for (const Duration wanted : pauses) {
        if (pause == wanted) return true;
      }
    }
    std::this_thread::yield();
  }
  return false;
}

// Moves the clock on by `step` and waits for the pass that wakes.
inline bool runPass(FakeClock& clock, Duration step, const std::vector<Duration>& pauses) {
  const std::size_t before = clock.sleeps().size();
  clock.advance(step);
  return awaitPause(clock, before, pauses);
}

}  // namespace vorbel::testing
