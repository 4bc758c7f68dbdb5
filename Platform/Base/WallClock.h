#pragma once
// The wall clock (calendar time), injected so tests can fix "now".
#include "Platform/Base/WallTime.h"

#include <atomic>

namespace vorbel {

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual WallTime now() const = 0;
};

// Readings are rounded to the nearest millisecond, not cut.
class SystemWallClock final : public WallClock {
 public:
  WallTime now() const override { return nearestWallTime(std::chrono::system_clock::now()); }
  static const SystemWallClock& shared() {
    static const SystemWallClock clock;
    return clock;
  }
};

// Set to any instant, finer than a millisecond too, and read as the system clock is.
class FakeWallClock final : public WallClock {
 public:
  using Exact = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;
  explicit FakeWallClock(Exact start = Exact{}) : now_(start.time_since_epoch().count()) {}
  WallTime now() const override { return nearestWallTime(Exact(std::chrono::nanoseconds(now_.load()))); }
  void set(Exact t) { now_ = t.time_since_epoch().count(); }
  void advance(std::chrono::nanoseconds d) { now_ += d.count(); }

 private:
  std::atomic<std::int64_t> now_;  // nanoseconds since 1970
};

}  // namespace vorbel
