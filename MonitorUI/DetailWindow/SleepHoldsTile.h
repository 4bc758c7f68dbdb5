#pragma once
// The detail tile that lists the processes keeping the machine awake or its display on, as the
// sleep-holds reading gives them; "Checking…" until the first read has finished, and a note
// that they cannot be told when the read failed.
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Snapshot/SleepHolds.h"

namespace vorbel {

struct SleepHoldsTile {
  SleepHoldsReading holds;

  View body(BodyContext& cx) const;
  bool operator==(const SleepHoldsTile&) const = default;
};

}  // namespace vorbel
