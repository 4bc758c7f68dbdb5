#pragma once
// The one clock every timing of a test reads: nanoseconds from an arbitrary fixed start.
#include <cstdint>
#include <functional>

namespace vorbel {

struct SpeedTestClock {
  std::function<std::uint64_t()> nanoseconds;

  std::uint64_t operator()() const { return nanoseconds(); }

  // The raw monotonic clock (CLOCK_MONOTONIC_RAW), never slewed.
  static SpeedTestClock live();
};

// Whole milliseconds from `origin` to `now`; 0 when `now` is not after it.
constexpr std::uint64_t millisecondsSince(std::uint64_t origin, std::uint64_t now) {
  return now > origin ? (now - origin) / 1'000'000 : 0;
}

}  // namespace vorbel
