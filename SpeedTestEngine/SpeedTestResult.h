/*
 * Defines the plain values that make up a finished speed test, with SpeedTestResult at the top
 * owning all the others. The types hold data and no logic beyond comparison, and they start from
 * defaults that the code running the test or decoding a file fills in. An optional member keeps
 * "not known" or "not applicable" apart from a real zero.
 */
#pragma once
// Everything one speed test found: what was tested on what machine, every run, the headline,
// the bandwidth check, the verdict, the machine trace and, in sustained mode, its summary.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Base/WallTime.h"
#include "SpeedTestEngine/SpeedTestFlag.h"
#include "SpeedTestEngine/SpeedTestRun.h"
#include "SpeedTestEngine/SpeedTestParameters.h"
#include "SpeedTestEngine/SustainedSummary.h"
#include "SpeedTestEngine/TraceSample.h"

namespace vorbel {

enum class ThinkingSetting { off, notOffered };

template <>
struct RawValues<ThinkingSetting> {
  static constexpr std::array<std::string_view, 2> values{"off", "notOffered"};
};

// The program that produced a result.
namespace SpeedTestTool {
inline constexpr std::string_view app = "Vorbel";
inline constexpr std::string_view bench = "vorbel-bench";
}  // namespace SpeedTestTool

// Copies the machine's facts next to those of the model and the software, so a result can be read
// without the computer it came from. A missing value stays empty: ramGiB, for instance, is none
// when the system reports 0.
struct SpeedTestIdentity {
  std::string chip;
  std::optional<double> ramGiB;
  std::optional<std::int64_t> gpuCores;
  std::string osVersion;
  std::optional<bool> lowPowerMode;
  std::string appVersion;
  std::string ollamaVersion;
  std::string model;
  std::string modelDigest;  // the first 12 characters
  std::optional<std::string> quantization;
  std::optional<std::string> parameterSize;
  std::optional<std::string> runner;
  std::optional<bool> mixtureOfExperts;
  std::uint64_t weightBytes = 0;
  std::optional<std::uint64_t> loadedBytes;
  std::optional<std::uint64_t> gpuBytes;
  std::optional<std::int64_t> contextTokens;
  std::int64_t otherModelsLoaded = 0;
  ThinkingSetting thinking = ThinkingSetting::notOffered;
  std::string promptSetID;
  std::optional<std::string> tool;

  bool operator==(const SpeedTestIdentity&) const = default;
};

struct SpeedTestHeadline {
  std::int64_t validRuns = 0;
  double decodeTokensPerSecond = 0;
  std::optional<double> promptTokensPerSecond;
  std::optional<double> timeToFirstTokenMs;
  std::optional<double> loadSeconds;
  std::optional<double> tokensPerJoule;

  bool operator==(const SpeedTestHeadline&) const = default;
};

struct BandwidthCheck {
  std::optional<double> gigabytesPerSecond;
  std::optional<double> limitTokensPerSecond;
  std::optional<std::string> skipped;  // why there is no limit

  bool operator==(const BandwidthCheck&) const = default;
};

struct SpeedTestVerdict {
  enum class Status { clean, flagged, failed };
  struct Reason {
    SpeedTestFlag flag = SpeedTestFlag::tooFewValidRuns;
    // An owned string, unlike the view that sentence() returns, so the result carries its wording
    // with it.
    std::string words;
    bool operator==(const Reason&) const = default;
  };

  Status status = Status::clean;
  std::vector<Reason> reasons;

  bool operator==(const SpeedTestVerdict&) const = default;
};

// Stands after the struct because Status is nested in it and must be declared first; the texts
// follow the enumerators' order.
template <>
struct RawValues<SpeedTestVerdict::Status> {
  static constexpr std::array<std::string_view, 3> values{"clean", "flagged", "failed"};
};

struct SpeedTestResult {
  static constexpr std::int64_t currentFormatVersion = 1;

  std::int64_t formatVersion = currentFormatVersion;
  SpeedTestMode mode = SpeedTestMode::quick;
  WallTime startTime;
  SpeedTestSpec spec;
  SpeedTestIdentity identity;
  SpeedTestRun warmUp;
  std::vector<SpeedTestRun> runs;
  std::optional<SpeedTestHeadline> headline;
  BandwidthCheck bandwidth;
  SpeedTestVerdict verdict;
  SpeedTestTrace trace;
  std::optional<SustainedSummary> sustained;

  // Compares member by member, with doubles compared exactly, so a NaN anywhere makes a result
  // unequal even to itself.
  bool operator==(const SpeedTestResult&) const = default;
};

}  // namespace vorbel
