#pragma once
// Monotonic clocks with cancellable sleeps. Clocks are injected everywhere, so tests drive
// time by hand with FakeClock and never really sleep.
#include <chrono>
#include <cstdint>
#include <stop_token>

#include <time.h>

namespace vorbel {

// The time base of the monotonic clocks below. Instants of two different clocks share this
// type but not a meaning: never compare an instant of one clock with another's.
struct ClockTimeBase {
  using rep = std::int64_t;
  using period = std::nano;
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<ClockTimeBase>;
  static constexpr bool is_steady = true;
};

using Duration = std::chrono::nanoseconds;
using Instant = ClockTimeBase::time_point;

// Seconds as a double, the unit the model code calculates in.
inline double seconds(Duration d) { return std::chrono::duration<double>(d).count(); }
inline Duration fromSeconds(double s) {
  return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}

class Clock {
 public:
  virtual ~Clock() = default;

  virtual Instant now() const = 0;

  // Sleeps until `deadline`; waking up to `tolerance` late is allowed (the clock may coalesce
  // wake-ups). Returns true when the deadline was reached, false when `stop` was requested first.
  virtual bool sleepUntil(Instant deadline, Duration tolerance, std::stop_token stop) const = 0;

  bool sleepFor(Duration duration, Duration tolerance, std::stop_token stop) const {
    return sleepUntil(now() + duration, tolerance, std::move(stop));
  }
};

// A kernel clock read with clock_gettime; sleeps on a timerfd of the same clock, so a sleep
// on CLOCK_BOOTTIME ends on time even when the machine slept in between.
class SystemClock : public Clock {
 public:
  explicit SystemClock(clockid_t id) : id_(id) {}
  Instant now() const override;
  bool sleepUntil(Instant deadline, Duration tolerance, std::stop_token stop) const override;

 private:
  clockid_t id_;
};

// Counts through system sleep (CLOCK_BOOTTIME).
class ContinuousClock final : public SystemClock {
 public:
  ContinuousClock() : SystemClock(CLOCK_BOOTTIME) {}
  static const ContinuousClock& shared();
};

// Stops while the system sleeps (CLOCK_MONOTONIC).
class SuspendingClock final : public SystemClock {
 public:
  SuspendingClock() : SystemClock(CLOCK_MONOTONIC) {}
  static const SuspendingClock& shared();
};

// The hardware clock without frequency slewing (CLOCK_MONOTONIC_RAW).
class RawClock final : public SystemClock {
 public:
  RawClock() : SystemClock(CLOCK_MONOTONIC_RAW) {}
  static const RawClock& shared();
};

}  // namespace vorbel
