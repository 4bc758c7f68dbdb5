/*
 * Turns check results and idle readings into report lines and an exit status, and prints lines
 * with or without ending the process.
 */
#include "Vorbel/SelfCheck/CheckReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace vorbel {

std::string twoDecimals(double value) { return fmt::format("{:.2f}", value); }

// Cuts and does not round: 2.7 gives 2 and -2.7 gives -2.
long wholePoints(double points) { return long(std::trunc(points)); }

void printLine(const std::string& line) { std::cout << line << std::endl; }

void finishRun(const std::vector<std::string>& lines, int status) {
  for (const std::string& line : lines) std::cout << line << '\n';
  // std::_Exit runs no static destructors or atexit handlers and may leave buffers unwritten, so
  // both output layers are flushed first.
  std::cout.flush();
  std::fflush(stdout);
  std::_Exit(status);
}

std::vector<std::string> CheckReport::lines() const {
  std::vector<std::string> out;
  for (const CheckResult& result : results) out.push_back((result.passed ? "PASS " : "FAIL ") + result.name);
  for (const IdleReading& reading : readings) {
    if (reading.percent) out.push_back("idle CPU, " + reading.label + ": " + twoDecimals(*reading.percent) + "%");
  }
  return out;
}

int CheckReport::exitStatus() const {
  return std::any_of(results.begin(), results.end(), [](const CheckResult& r) { return !r.passed; }) ? 1 : 0;
}

}  // namespace vorbel
