#pragma once
// A finished result as the speed test window shows it on its card, panel, history and
// comparison: the machine and model lines, the headline figures, the peak GPU temperature,
// the reasons in a few words and, for a sustained test, its figures. Locale-independent.
#include <optional>
#include <string>
#include <vector>

#include "SpeedTestEngine/SpeedTestResult.h"
#include "ZidedezUzar/Snapshot/StatText.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel {

struct SpeedTestFigures {
  struct Sustained {
    std::string title;
    StatText firstMinute;
    StatText lastMinute;
    StatText change;
    StatText peakCPU;
    StatText peakGPU;
    std::string thermalRise;

    Sustained(const SustainedSummary& summary, TemperatureUnit unit);
    bool operator==(const Sustained&) const = default;
  };

  std::string machineLine;
  std::string modelLine;
  StatText decode;
  std::string decodeNote;
  StatText prompt;
  StatText firstToken;
  StatText load;
  StatText perJoule;
  StatText peakGPU;
  std::optional<std::string> reasonLine;
  std::optional<Sustained> sustained;

  SpeedTestFigures(const SpeedTestResult& result, TemperatureUnit unit);

  static std::optional<double> peakGPUDieF(const SpeedTestResult& result);
  static std::optional<std::string> reasonLineFor(const std::vector<SpeedTestVerdict::Reason>& reasons);
  // Grouped whole number, halves to even ("1,234"); the en dash when it cannot be shown.
  static std::string promptSpeedText(double tokensPerSecond);

  bool operator==(const SpeedTestFigures&) const = default;
};

// "41.3 tok/s", "71°C", "+2.5%", or the en dash alone for the missing figure.
std::string appendingUnit(const StatText& figure);

}  // namespace vorbel
