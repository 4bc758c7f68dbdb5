#pragma once
// One timed generation of a speed test: its times on the test's clock, Ollama's counters, the
// scored figures and the machine's behaviour during it.
#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Base/RawValueEnum.h"
#include "SpeedTestEngine/RunMachineSummary.h"

namespace vorbel {

struct SpeedTestRun {
  enum class Role { warmUp, measured, spare };

  Role role = Role::measured;
  std::string promptID;
  std::uint64_t requestMs = 0;
  std::optional<std::uint64_t> firstVisibleMs;
  std::optional<std::uint64_t> doneMs;
  std::optional<std::string> stopReason;
  std::optional<double> loadMs;
  std::optional<std::int64_t> promptTokens;
  std::optional<std::int64_t> cachedPromptTokens;
  std::optional<double> promptMs;
  std::optional<std::int64_t> outputTokens;
  std::optional<double> decodeMs;
  std::optional<double> decodeTokensPerSecond;
  std::optional<double> promptTokensPerSecond;
  std::optional<double> timeToFirstTokenMs;
  bool isValid = false;
  std::optional<std::string> problem;
  std::optional<RunMachineSummary> machine;
  std::optional<double> tokensPerJoule;

  bool operator==(const SpeedTestRun&) const = default;
};

template <>
struct RawValues<SpeedTestRun::Role> {
  static constexpr std::array<std::string_view, 3> values{"warmUp", "measured", "spare"};
};

}  // namespace vorbel
