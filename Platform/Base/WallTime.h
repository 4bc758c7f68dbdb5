#pragma once
// Wall-clock dates in whole milliseconds since 1970-01-01 00:00:00 UTC.
#include <chrono>
#include <cstdint>

namespace vorbel {

using WallTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::milliseconds>;

// A clock reading rounded to the nearest whole millisecond, halves away from zero (2.5 ms after
// 1970 is 3 ms, 2.5 ms before it is -3 ms).
constexpr WallTime nearestWallTime(std::chrono::system_clock::time_point time) {
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
  const std::int64_t whole = nanoseconds / 1'000'000;
  const std::int64_t rest = nanoseconds % 1'000'000;  // has the sign of the reading
  const std::int64_t rounded = rest >= 500'000 ? whole + 1 : rest <= -500'000 ? whole - 1 : whole;
  return WallTime(std::chrono::milliseconds(rounded));
}

}  // namespace vorbel
