#pragma once
// Environment values of the view library, set by hosts for their subtree.
#include "Platform/Base/Clock.h"
#include "Platform/ViewKit/Environment.h"
#include "ZidedezUzar/Layouts/DetailChartSize.h"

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
  static constexpr bool onlyBodiesRead = true;  // a new beat redraws only the figures it changes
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

// The detail window's chart size: chart type and spacing scale with it.
struct DetailChartSizeKey {
  using Value = DetailChartSize;
  static Value defaultValue() { return DetailChartSize::standard; }
};

// A fixed hover position for every chart below, as a fraction of the plot width (0 the left
// edge, 1 the right): shows a readout without a pointer, as the screenshots do.
struct ChartHoverPinKey {
  using Value = std::optional<double>;
  static Value defaultValue() { return std::nullopt; }
};

// Inside a live slide's picture: seconds from its rendering until its slide begins (0 when no
// slide waits), so content can delay its own changes until then. Read when the content takes a
// sample, never while it draws: a new wait alone leaves the kept picture as it is.
struct LiveSlideWaitKey {
  using Value = double;
  static Value defaultValue() { return 0; }
  static constexpr bool onlyBodiesRead = true;
};

}  // namespace vorbel
