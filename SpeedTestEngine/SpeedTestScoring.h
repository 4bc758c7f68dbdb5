#pragma once
// Decides each timed generation's speeds, tokens per joule and validity, and reduces the valid
// runs of a test to its headline by medians. Pure computation.
#include <optional>
#include <vector>

#include "SpeedTestEngine/SpeedTestResult.h"

namespace vorbel::SpeedTestScoring {

// The run with its derived fields filled; every other field copied.
SpeedTestRun scored(SpeedTestRun run, const SpeedTestSpec& spec);

// None when fewer runs than the test parameters' minimum are valid.
std::optional<SpeedTestHeadline> headline(const SpeedTestRun& warmUp, const std::vector<SpeedTestRun>& runs,
                                          const SpeedTestSpec& spec);

// Output tokens per joule of GPU energy over the decode time.
std::optional<double> tokensPerJoule(std::optional<std::int64_t> outputTokens, std::optional<double> decodeMs,
                                     std::optional<double> watts);

// A rate stands only when finite and at most 10^12 in magnitude.
std::optional<double> usableRate(double value);

inline constexpr std::string_view streamedErrorProblem = "Ollama reported an error during the run.";

}  // namespace vorbel::SpeedTestScoring
