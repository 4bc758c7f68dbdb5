/*
 * Chooses the runner most worth showing from the list and keeps a copy of it, from which the name,
 * state and speed texts are read. Each of them is empty when there is no runner.
 */
#include "ZidedezUzar/Layouts/FloatingPanelRunnerReading.h"

#include <cmath>

#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {

namespace {

// Orders statuses by how much they tell: visible work, then merely busy, then at rest, then
// unknown.
int rank(RunnerStatus status) {
  switch (status) {
    case RunnerStatus::processingPrompt:
    case RunnerStatus::generating:
      return 3;
    case RunnerStatus::busy:
      return 2;
    case RunnerStatus::idle:
    case RunnerStatus::sleeping:
    case RunnerStatus::locked:
      return 1;
    case RunnerStatus::unknown:
      return 0;
  }
  return 0;
}

}  // namespace

FloatingPanelRunnerReading::FloatingPanelRunnerReading(
    const std::optional<std::vector<RunnerState>>& runners) {
  if (!runners || runners->empty()) return;
  const RunnerState* pick = &runners->front();
  for (const RunnerState& candidate : *runners) {
    // Only a higher rank replaces the pick, so the first of equals stays: idle, generating, busy
    // gives the generating one, and of two generating runners the earlier is kept.
    if (rank(candidate.status) > rank(pick->status)) pick = &candidate;
  }
  runner = *pick;
}

std::string_view FloatingPanelRunnerReading::name(RunnerKind kind) {
  return shownName(kind);
}

std::optional<std::string_view> FloatingPanelRunnerReading::stateText(RunnerStatus status) {
  switch (status) {
    case RunnerStatus::idle: return "Idle";
    case RunnerStatus::busy: return "Busy";
    case RunnerStatus::processingPrompt: return "Processing prompt";
    case RunnerStatus::generating: return "Generating";
    case RunnerStatus::sleeping: return "Sleeping";
    case RunnerStatus::locked: return "Locked";
    case RunnerStatus::unknown: return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string_view> FloatingPanelRunnerReading::name() const {
  if (!runner) return std::nullopt;
  return name(runner->kind);
}

std::optional<std::string_view> FloatingPanelRunnerReading::stateText() const {
  if (!runner) return std::nullopt;
  return stateText(runner->status);
}

std::optional<double> FloatingPanelRunnerReading::tokensPerSecond() const {
  if (!runner || !runner->tokensPerSecond) return std::nullopt;
  const double rate = *runner->tokensPerSecond;
  // Rates that are not finite, negative, or 100,000 and above count as no reading. The finite test
  // also catches NaN, which would pass both comparisons.
  if (!std::isfinite(rate) || rate < 0 || rate >= 100'000) return std::nullopt;
  return rate == 0 ? 0.0 : rate;  // -0 reads as 0
}

std::optional<StatText> FloatingPanelRunnerReading::speed() const {
  // Goes through the checked rate, so a rejected value gives no text.
  const auto rate = tokensPerSecond();
  if (!rate) return std::nullopt;
  return StatFormat::tokensPerSecondText(*rate);
}

}  // namespace vorbel
