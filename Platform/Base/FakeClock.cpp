/*
 * One mutex guards the time and the sleep records, and one condition serves both directions:
 * moving the time wakes sleepers, and a sleep that starts or ends wakes the threads waiting on the
 * counts.
 */
#include "Platform/Base/FakeClock.h"

namespace vorbel {

Instant FakeClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

bool FakeClock::sleepUntil(Instant deadline, Duration tolerance, std::stop_token stop) const {
  std::unique_lock lock(mutex_);
  // Recorded before the wait, so a sleep whose deadline has already passed still counts for
  // waitForSleeps.
  sleeps_.push_back({deadline, tolerance});
  ++sleepers_;
  changed_.notify_all();
  // With the time at 1000 s and a deadline of 1005 s, advancing by exactly 5 s ends the sleep.
  const bool reached = changed_.wait(lock, stop, [&] { return now_ >= deadline; });
  --sleepers_;
  changed_.notify_all();
  return reached;
}

void FakeClock::advance(Duration d) {
  std::lock_guard lock(mutex_);
  now_ += d;
  changed_.notify_all();
}

void FakeClock::set(Instant t) {
  std::lock_guard lock(mutex_);
  now_ = t;
  changed_.notify_all();
}

bool FakeClock::waitForSleepers(std::size_t count, Duration limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return sleepers_ >= count; });
}

bool FakeClock::waitForSleeps(std::size_t count, Duration limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return sleeps_.size() >= count; });
}

std::size_t FakeClock::sleeperCount() const {
  std::lock_guard lock(mutex_);
  return sleepers_;
}

std::vector<FakeClock::Sleep> FakeClock::sleeps() const {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

}  // namespace vorbel
