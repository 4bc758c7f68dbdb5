#pragma once
// `SpeedTestSpec`: the fixed parameters of a speed test, stored inside every result so that a result always
// says which set it was measured with, and the two ways of running the measured phase.
#include <cstdint>
#include <string>

#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class SpeedTestMode { quick, sustained };

template <>
struct RawValues<SpeedTestMode> {
  static constexpr std::array<std::string_view, 2> values{"quick", "sustained"};
};

struct SpeedTestSpec {
  std::int64_t version = 1;
  std::string promptSetID = "vorbel-speed-v1";
  std::int64_t contextTokens = 4096;
  std::int64_t outputTokens = 256;
  std::int64_t warmUpOutputTokens = 32;
  double temperature = 0.0;
  std::int64_t seed = 20261129;
  std::int64_t measuredRuns = 3;
  std::int64_t spareRuns = 1;
  std::int64_t minimumValidRuns = 2;
  std::int64_t minimumOutputTokens = 128;
  std::int64_t minimumPromptTokensForSpeed = 256;

  // Not stored: the length of the sustained phase and of its first and last window.
  static constexpr std::int64_t sustainedSeconds = 180;
  static constexpr std::int64_t sustainedBucketSeconds = 60;

  static const SpeedTestSpec& v1();

  bool operator==(const SpeedTestSpec&) const = default;
};

}  // namespace vorbel
