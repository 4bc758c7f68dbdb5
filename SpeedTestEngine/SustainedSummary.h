#pragma once
// How decode speed developed over a sustained test: a point per counted run, the medians of
// the first and last minute and the change between them, peak temperatures, and when thermal
// pressure first rose.
#include <cstdint>
#include <optional>
#include <vector>

#include "SpeedTestEngine/SpeedTestRun.h"
#include "SpeedTestEngine/TraceSample.h"

namespace vorbel {

struct SustainedSummary {
  struct Point {
    double elapsedSeconds = 0;  // the run's midpoint after startMs
    double decodeTokensPerSecond = 0;
    bool operator==(const Point&) const = default;
  };

  std::uint64_t startMs = 0;
  std::uint64_t endMs = 0;
  std::vector<Point> points;
  std::optional<double> firstMinuteDecodeTokensPerSecond;
  std::optional<double> lastMinuteDecodeTokensPerSecond;
  std::optional<double> changePercent;
  std::optional<double> peakCPUDieF;
  std::optional<double> peakGPUDieF;
  std::optional<double> thermalRiseSeconds;

  // None without runs (the warm-up is not among them).
  static std::optional<SustainedSummary> of(const std::vector<SpeedTestRun>& runs,
                                            const std::vector<TraceSample>& trace, std::int64_t windowSeconds);

  double durationSeconds() const;

  bool operator==(const SustainedSummary&) const = default;
};

}  // namespace vorbel
