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

class SystemWallClock final : public WallClock {
 public:
  WallTime now() const override {
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  }
  static const SystemWallClock& shared() {
    static const SystemWallClock clock;
    return clock;
  }
};

class FakeWallClock final : public WallClock {
 public:
  explicit FakeWallClock(WallTime start = WallTime{}) : now_(start.time_since_epoch().count()) {}
  WallTime now() const override { return WallTime(std::chrono::milliseconds(now_.load())); }
  void set(WallTime t) { now_ = t.time_since_epoch().count(); }
  void advance(std::chrono::milliseconds d) { now_ += d.count(); }

 private:
  std::atomic<std::int64_t> now_;
};

}  // namespace vorbel
