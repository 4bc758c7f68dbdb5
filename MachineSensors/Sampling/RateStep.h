#pragma once
// Turns cumulative counters into a rate between two reads on a monotonic clock. The first read
// after a start or a failed read gives no rate; so does an interval that is not above zero or
// is longer than five seconds (a sleep, a stalled tick), after which the next read rates again.
#include <chrono>
#include <optional>
#include <utility>

#include "Platform/Base/Clock.h"

namespace vorbel {

template <class Counters>
class RateStep {
 public:
  static constexpr Duration longestInterval = std::chrono::seconds(5);

  explicit RateStep(const Clock& clock) : clock_(&clock) {}

  // `rate(previous, current, seconds)` gives the rate (or none) over a usable interval.
  // Without current counters the previous ones are forgotten.
  template <class Rate>
  auto step(std::optional<Counters> current, Rate&& rate)
      -> decltype(rate(std::declval<const Counters&>(), std::declval<const Counters&>(), 0.0)) {
    if (!current) {
      previous_.reset();
      return std::nullopt;
    }
    const Instant now = clock_->now();
    decltype(rate(*current, *current, 0.0)) result;
    if (previous_) {
      const Duration elapsed = now - previous_->second;
      if (elapsed > Duration::zero() && elapsed <= longestInterval) {
        result = rate(previous_->first, *current, seconds(elapsed));
      }
    }
    previous_.emplace(std::move(*current), now);
    return result;
  }

  bool hasPrevious() const { return previous_.has_value(); }

 private:
  const Clock* clock_;
  std::optional<std::pair<Counters, Instant>> previous_;
};

}  // namespace vorbel
