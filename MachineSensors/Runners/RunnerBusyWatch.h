#pragma once
// Turns a runner's share of GPU time into a status when the runner's own answers cannot tell
// what it does. A single spike never makes it busy: the share must stay at 5 % or more for two
// samples in a row.
#include <optional>

#include "ZidedezUzar/LocalAI/RunnerStatus.h"

namespace vorbel {

struct RunnerBusyWatch {
  static constexpr double threshold = 0.05;

  int ticksAbove = 0;
  RunnerStatus status = RunnerStatus::unknown;

  // The status for this sample's share (none: no GPU statistics); only idle, busy or unknown.
  RunnerStatus update(std::optional<double> share);

  bool operator==(const RunnerBusyWatch&) const = default;
};

}  // namespace vorbel
