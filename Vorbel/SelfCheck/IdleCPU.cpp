/*
 * Reads the process's CPU time and the load average from the system, and turns two CPU readings
 * around a sleep into percent of one core.
 */
#include "Vorbel/SelfCheck/IdleCPU.h"

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>

namespace vorbel {
namespace {

double seconds(const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1'000'000; }

}  // namespace

double processCPUSeconds() {
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double oneMinuteLoadAverage() {
  double load[3] = {};
  return ::getloadavg(load, 3) < 1 ? 0 : load[0];
}

// Divides by the measured time, as a timer may fire late: 0.6 s of CPU over 60 s gives 1, and
// several busy cores can exceed 100.
CheckStep<double> idleCPUPercent(CheckTimer& timer, double window, std::function<double()> cpuSeconds) {
  const double startCPU = cpuSeconds();
  const double start = timer.now();
  co_await sleepFor(timer, window);
  const double elapsed = timer.now() - start;
  co_return elapsed > 0 ? (cpuSeconds() - startCPU) / elapsed * 100 : 0;
}

double selfCheckReadingSeconds(const LaunchArguments& arguments, double standard) {
  const std::optional<std::string> given = argumentAfter(arguments, kReadingSecondsArgument);
  if (!given) return standard;
  char* end = nullptr;
  const double seconds = std::strtod(given->c_str(), &end);
  // The whole text has to be a number: "5x" falls back to `standard`, as do "inf" and "nan".
  return end != given->c_str() && *end == '\0' && seconds > 0 && std::isfinite(seconds) ? seconds : standard;
}

}  // namespace vorbel
