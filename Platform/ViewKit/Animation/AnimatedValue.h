#pragma once
// A value that moves to each new target over an animation, read at the clock's current time.
// A new target set mid-flight starts from the value shown at that moment.
#include "Platform/Base/Clock.h"
#include "Platform/ViewKit/Animation/Animation.h"
#include "Platform/ViewKit/Animation/Interpolation.h"

#include <optional>

namespace vorbel {

template <Interpolatable T>
class AnimatedValue {
 public:
  AnimatedValue(const Clock& clock, T value) : clock_(&clock), from_(value), to_(value) {}

  // Moves to `target` over `animation`, or at once without one.
  void set(T target, std::optional<Animation> animation) {
    Instant now = clock_->now();
    from_ = valueAt(now);
    to_ = std::move(target);
    animation_ = std::move(animation);
    start_ = now;
    if (animation_ && animation_->isFinished(0)) animation_.reset();
  }

  T value() const { return valueAt(clock_->now()); }
  const T& target() const { return to_; }
  bool isAnimating() const { return animation_ && !animation_->isFinished(seconds(clock_->now() - start_)); }

 private:
  T valueAt(Instant now) const {
    if (!animation_) return to_;
    double elapsed = seconds(now - start_);
    if (animation_->isFinished(elapsed)) return to_;
    return interpolate(from_, to_, animation_->fraction(elapsed));
  }

  const Clock* clock_;
  T from_;
  T to_;
  std::optional<Animation> animation_;
  Instant start_{};
};

}  // namespace vorbel
