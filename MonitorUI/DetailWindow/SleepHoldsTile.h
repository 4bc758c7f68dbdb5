#pragma once
// The detail tile that lists the processes keeping the machine awake or its display on, as the
// sleep-holds reading gives them; "Checking…" until the first reading arrives.
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Snapshot/SleepHolds.h"

#include <optional>

namespace vorbel {

struct SleepHoldsTile {
  std::optional<SleepHolds> holds;

  View body(BodyContext& cx) const;
  bool operator==(const SleepHoldsTile&) const = default;
};

}  // namespace vorbel
