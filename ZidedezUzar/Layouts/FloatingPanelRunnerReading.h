#pragma once
// The one local AI runner worth showing in the floating panel: the busiest, the first of equals.
#include <optional>
#include <string_view>
#include <vector>

#include "ZidedezUzar/LocalAI/RunnerState.h"
#include "ZidedezUzar/Snapshot/StatText.h"

namespace vorbel {

struct FloatingPanelRunnerReading {
  // What the views measure to keep the speed and the runner name at a steady width.
  static StatText widestSpeed() { return {"9999", "tok/s"}; }
  static constexpr std::string_view widestName = "llama-server";

  std::optional<RunnerState> runner;

  FloatingPanelRunnerReading() = default;
  explicit FloatingPanelRunnerReading(const std::optional<std::vector<RunnerState>>& runners);

  std::optional<std::string_view> name() const;
  std::optional<std::string_view> stateText() const;
  // The runner's speed when finite, not negative and below 100,000 tokens per second.
  std::optional<double> tokensPerSecond() const;
  std::optional<StatText> speed() const;

  static std::string_view name(RunnerKind kind);
  static std::optional<std::string_view> stateText(RunnerStatus status);

  bool operator==(const FloatingPanelRunnerReading&) const = default;
};

}  // namespace vorbel
