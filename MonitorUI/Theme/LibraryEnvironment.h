#pragma once
// Environment values of the view library, set by hosts for their subtree.
#include "Platform/Base/Clock.h"
#include "Platform/ViewKit/Environment.h"

#include <functional>
#include <optional>

namespace vorbel {

// Whether charts and live figures may move (false stops live motion in the subtree).
struct ChartsLiveKey {
  using Value = bool;
  static Value defaultValue() { return true; }
};

// Whether changing digits roll into place instead of being swapped.
struct NumbersRollKey {
  using Value = bool;
  static Value defaultValue() { return false; }
};

// The beat of the samples on the continuous clock: when set, views that hold figures take it
// as the current time instead of reading the clock.
struct SampleBeatKey {
  using Value = std::optional<Instant>;
  static Value defaultValue() { return std::nullopt; }
};

// The continuous clock views read and wait on; tests put a fake one in its place.
struct ContinuousClockKey {
  using Value = const Clock*;
  static Value defaultValue() { return &ContinuousClock::shared(); }
};

// The action that opens the speed test, run on the main thread; absent where no host offers
// it, and then no entry point is shown.
struct OpenSpeedTestKey {
  using Value = std::optional<std::function<void()>>;
  static Value defaultValue() { return std::nullopt; }
};

}  // namespace vorbel
