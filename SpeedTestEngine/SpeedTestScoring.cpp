/*
 * Turns one timed generation's raw counters into rates and a validity flag, then reduces a group
 * of such runs to medians. The runs must pass through scored before headline, because headline
 * reads isValid and the rates as it finds them and recomputes none. A figure that can't be
 * computed stays an empty optional, so it drops out of a median and doesn't pull it towards zero.
 */
#include "SpeedTestEngine/SpeedTestScoring.h"

#include <cmath>

#include <fmt/format.h>

namespace vorbel::SpeedTestScoring {

std::optional<double> usableRate(double value) {
  if (!std::isfinite(value) || std::abs(value) > 1e12) return std::nullopt;
  return value;
}

std::optional<double> tokensPerJoule(std::optional<std::int64_t> outputTokens, std::optional<double> decodeMs,
                                     std::optional<double> watts) {
  if (!outputTokens || !decodeMs || *decodeMs <= 0 || !watts || *watts <= 0) return std::nullopt;
  // Milliseconds times watts is millijoules, hence the division by 1000: 500 tokens in 10000 ms at
  // 20 W is 500 / 200 = 2.5 tokens per joule.
  return usableRate(static_cast<double>(*outputTokens) / (*decodeMs * *watts / 1000));
}

namespace {

// Needs both counts: a run with an unknown cached count is not held to have too few. With a
// minimum of 100, 500 prompt tokens of which 450 were cached leave 50 and give true.
bool tooFewUncached(const SpeedTestRun& run, const SpeedTestSpec& spec) {
  return run.promptTokens && run.cachedPromptTokens &&
         *run.promptTokens - *run.cachedPromptTokens < spec.minimumPromptTokensForSpeed;
}

std::optional<double> promptRate(const SpeedTestRun& run, const SpeedTestSpec& spec) {
  if (!run.promptTokens || *run.promptTokens < spec.minimumPromptTokensForSpeed) return std::nullopt;
  if (tooFewUncached(run, spec) || !run.promptMs || *run.promptMs <= 0) return std::nullopt;
  return usableRate(static_cast<double>(*run.promptTokens) / (*run.promptMs / 1000));
}

// The first match wins, and a problem already on the run comes before the rest, so scoring a run
// twice keeps its first reason. A warm-up may be shorter than the output minimum but still needs a
// decode rate.
std::optional<std::string> problemOf(const SpeedTestRun& run, const SpeedTestSpec& spec) {
  if (run.problem) return run.problem;
  if (!run.doneMs) return "The reply ended before Ollama finished.";
  if (run.role != SpeedTestRun::Role::warmUp && run.outputTokens && *run.outputTokens < spec.minimumOutputTokens) {
    return fmt::format("Stopped after {} output tokens, under {}.", *run.outputTokens, spec.minimumOutputTokens);
  }
  if (!run.decodeTokensPerSecond) return "Ollama gave no decode count or time.";
  return std::nullopt;
}

template <class Field>
std::vector<double> present(const std::vector<const SpeedTestRun*>& runs, Field field) {
  std::vector<double> values;
  for (const SpeedTestRun* run : runs) {
    if (const std::optional<double>& value = run->*field) values.push_back(*value);
  }
  return values;
}

}  // namespace

SpeedTestRun scored(SpeedTestRun run, const SpeedTestSpec& spec) {
  run.decodeTokensPerSecond = std::nullopt;
  if (run.outputTokens && run.decodeMs && *run.decodeMs > 0) {
    run.decodeTokensPerSecond = usableRate(static_cast<double>(*run.outputTokens) / (*run.decodeMs / 1000));
  }
  run.promptTokensPerSecond = promptRate(run, spec);
  run.tokensPerJoule =
      tokensPerJoule(run.outputTokens, run.decodeMs, run.machine ? run.machine->meanGPUWatts : std::nullopt);
  // Must follow the decode rate above, since problemOf reports a run without one.
  run.problem = problemOf(run, spec);
  run.isValid = !run.problem;
  return run;
}

std::optional<SpeedTestHeadline> headline(const SpeedTestRun& warmUp, const std::vector<SpeedTestRun>& runs,
                                          const SpeedTestSpec& spec) {
  std::vector<const SpeedTestRun*> valid;
  for (const SpeedTestRun& run : runs) {
    if (run.isValid && run.role != SpeedTestRun::Role::warmUp) valid.push_back(&run);
  }
  if (static_cast<std::int64_t>(valid.size()) < spec.minimumValidRuns) return std::nullopt;
  const auto decode = median(present(valid, &SpeedTestRun::decodeTokensPerSecond));
  if (!decode) return std::nullopt;
  std::vector<const SpeedTestRun*> enoughPrompt;
  for (const SpeedTestRun* run : valid) {
    // A mostly cached prompt shortens the wait for the first token, so such a run is left out of
    // that median but still counts for decode speed.
    if (!tooFewUncached(*run, spec)) enoughPrompt.push_back(run);
  }
  SpeedTestHeadline result;
  result.validRuns = static_cast<std::int64_t>(valid.size());
  result.decodeTokensPerSecond = *decode;
  result.promptTokensPerSecond = median(present(valid, &SpeedTestRun::promptTokensPerSecond));
  result.timeToFirstTokenMs = median(present(enoughPrompt, &SpeedTestRun::timeToFirstTokenMs));
  if (warmUp.loadMs) result.loadSeconds = *warmUp.loadMs / 1000;
  result.tokensPerJoule = median(present(valid, &SpeedTestRun::tokensPerJoule));
  return result;
}

}  // namespace vorbel::SpeedTestScoring
