#pragma once
#include <chrono>

namespace vorbel {

using WallTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::milliseconds>;

}  // namespace vorbel
