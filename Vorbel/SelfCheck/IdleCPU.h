#pragma once
// What the application costs while it sits idle: its own processor time over a stretch of wall
// time, in percent of one core ("points"), and the machine's one-minute load average.
#include <functional>

#include "Vorbel/SelfCheck/CheckTask.h"
#include "Vorbel/Startup/LaunchArguments.h"

namespace vorbel {

// User plus system time of this process so far, in seconds; 0 when it cannot be read.
double processCPUSeconds();

// The first of the load averages; 0 when it cannot be read.
double oneMinuteLoadAverage();

// Sleeps `seconds` and answers the process's CPU time over the time that actually passed, as
// percent of one core; 0 when no time passed. `cpuSeconds` reads the process's CPU time.
CheckStep<double> idleCPUPercent(CheckTimer& timer, double seconds,
                                 std::function<double()> cpuSeconds = processCPUSeconds);

// "-selfCheckReadingSeconds N" shortens every idle reading of a check run, as CI does; without
// it, or with anything but a positive number after it, `standard`.
inline constexpr std::string_view kReadingSecondsArgument = "-selfCheckReadingSeconds";
double selfCheckReadingSeconds(const LaunchArguments& arguments, double standard);

}  // namespace vorbel
