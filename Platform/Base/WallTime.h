#pragma once
// Wall-clock dates in whole milliseconds since 1970-01-01 00:00:00 UTC.
#include <chrono>

namespace vorbel {

using WallTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::milliseconds>;

}  // namespace vorbel
