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

}  // namespace vorbel
