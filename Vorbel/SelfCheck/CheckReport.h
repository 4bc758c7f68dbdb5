#pragma once
// What a self-check run prints at its end: one "PASS " or "FAIL " line per check in the order
// the checks were decided, then one line per idle reading taken, and the exit status.
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

struct CheckResult {
  std::string name;  // printed as it is
  bool passed = false;
  bool operator==(const CheckResult&) const = default;
};

// An idle CPU reading with its label; absent when it was not taken.
struct IdleReading {
  std::string label;
  std::optional<double> percent;
};

struct CheckReport {
  std::vector<CheckResult> results;
  std::vector<IdleReading> readings;

  void add(const std::vector<CheckResult>& more) { results.insert(results.end(), more.begin(), more.end()); }
  std::vector<std::string> lines() const;
  // 1 when a check failed, else 0 (also with no check at all).
  int exitStatus() const;
};

// "%.2f" without the locale's decimal comma.
std::string twoDecimals(double value);

// Whole points, cut towards zero, as the reports print sizes.
long wholePoints(double points);

// A line on standard output, written at once.
void printLine(const std::string& line);
// Prints the lines and ends the process with `status` at once, without the quit sequence.
[[noreturn]] void finishRun(const std::vector<std::string>& lines, int status);

}  // namespace vorbel
