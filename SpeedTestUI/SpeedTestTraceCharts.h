#pragma once
// A result's trace as line charts over one time axis in seconds (decode speed per run, GPU
// power, GPU clock, temperatures), the spans of raised thermal pressure and the moments swap
// was written, each with a spoken summary; for one result or two compared ones.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Base/RawValueEnum.h"
#include "SpeedTestEngine/SpeedTestResult.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel {

using SecondsRange = std::pair<double, double>;  // closed, lower first

struct SpeedTestTracePoint {
  double seconds = 0;
  std::optional<double> value;  // none: a gap, or a run that did not count
  bool operator==(const SpeedTestTracePoint&) const = default;
};

struct SpeedTestTraceLine {
  enum class Look { first, second };
  std::optional<std::string> name;
  Look look = Look::first;
  std::vector<SpeedTestTracePoint> points;
  bool marksPoints = false;
  bool operator==(const SpeedTestTraceLine&) const = default;
};

struct SpeedTestTraceChart {
  enum class Kind { decode, gpuWatts, gpuClock, temperature, cpuTemperature, gpuTemperature };
  struct Level {
    double value = 0;
    std::string label;
    bool operator==(const Level&) const = default;
  };

  Kind kind = Kind::decode;
  std::string title;
  std::string symbol;
  std::vector<SpeedTestTraceLine> lines;
  std::optional<SecondsRange> range;
  std::vector<Level> levels;
  std::vector<SecondsRange> shaded;
  std::string summary;
  bool operator==(const SpeedTestTraceChart&) const = default;
};

template <>
struct RawValues<SpeedTestTraceChart::Kind> {
  static constexpr std::array<std::string_view, 6> values{"decode",      "gpuWatts",       "gpuClock",
                                                          "temperature", "cpuTemperature", "gpuTemperature"};
};

struct SpeedTestTraceEvents {
  std::optional<std::string> name;
  std::vector<SecondsRange> thermal;
  std::vector<double> swapWrites;
  std::string summary;
  bool operator==(const SpeedTestTraceEvents&) const = default;
};

struct SpeedTestTraceCharts {
  double lengthSeconds = 1;
  std::vector<SpeedTestTraceChart> charts;
  std::vector<SpeedTestTraceEvents> events;

  SpeedTestTraceCharts(const SpeedTestResult& result, TemperatureUnit unit);
  SpeedTestTraceCharts(const SpeedTestResult& first, const SpeedTestResult& second, TemperatureUnit unit);
  bool operator==(const SpeedTestTraceCharts&) const = default;
};

}  // namespace vorbel
