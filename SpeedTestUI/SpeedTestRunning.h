#pragma once
// The progress of one running speed test as the window shows it: the step, a fraction for the
// bar, the runs ended out of those planned, whether the spare is due, and a line per finished
// run. A plain value: the same events always give the same value.
#include <string>
#include <vector>

#include "SpeedTestEngine/SpeedTestError.h"
#include "SpeedTestEngine/SpeedTestParameters.h"

namespace vorbel {

struct SpeedTestRunning {
  struct Step {
    enum class Kind { starting, unloading, warmingUp, measuring, spare, checking, sustained };
    Kind kind = Kind::starting;
    int next = 0;        // measuring, sustained
    int of = 0;          // measuring
    double elapsed = 0;  // sustained: seconds when the previous run ended
    bool operator==(const Step&) const = default;
  };

  std::string model;
  SpeedTestMode mode = SpeedTestMode::quick;
  Step step;
  std::vector<std::string> finishedRuns;
  double fraction = 0;
  int totalRuns = static_cast<int>(SpeedTestSpec::v1().measuredRuns);
  int endedRuns = 0;
  bool spareNeeded = false;

  SpeedTestRunning(std::string model, SpeedTestMode mode) : model(std::move(model)), mode(mode) {}

  void apply(const SpeedTestProgress& event);
  // Every line in quick mode; the last 6 in sustained mode.
  std::vector<std::string> shownRuns() const;
  std::string stepText() const;

  bool operator==(const SpeedTestRunning&) const = default;

 private:
  void applyCommonFraction();
};

}  // namespace vorbel
