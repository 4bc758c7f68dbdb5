#pragma once
// The phase of the current one-second step of a live chart: 0 when the newest sample has just
// arrived, 1 when the step is over and the chart rests. Pure arithmetic on the phase.
#include "MonitorUI/Charts/ChartPath.h"
#include "Platform/Base/Clock.h"

#include <optional>

namespace vorbel {

class LiveScroll {
 public:
  static constexpr double tick = 1.0;                // seconds of one step: the sample interval
  static constexpr double frameInterval = 1.0 / 15;  // frame spacing of live animations
  static const LiveScroll resting;

  // NaN and both infinities give 1; the rest is clamped into 0...1.
  explicit LiveScroll(double progress);
  // The part of the step that has passed since the newest sample; 1 without one.
  LiveScroll(Instant now, std::optional<Instant> lastHeardAt);

  // The easing curve a * a * (3 - 2a) of the clamped input.
  static double smoothstep(double x);

  double progress() const { return progress_; }
  double easedProgress() const { return smoothstep(progress_); }
  // How far to shift the content left, for a distance `step` between two samples.
  double offset(double step) const { return progress_ * step; }
  // The value at the right edge during the step: eased from the previous to the newest value.
  std::optional<double> nowValue(std::optional<double> previous, std::optional<double> newest) const;
  // The values laid out for this phase: with three or more, the visible span holds n - 2 steps,
  // all but the newest shifted left by the phase, and the newest at the right edge with its
  // value eased. Fewer values fall back on the even spread.
  ChartPoints points(const std::vector<std::optional<double>>& values, double width, const ChartYMapping& y) const;
  // The point at `index` of points() for three or more values: it depends on that value alone,
  // and the newest on the one before too.
  std::optional<Point> point(const std::vector<std::optional<double>>& values, std::size_t index, double width,
                             const ChartYMapping& y) const;

  bool operator==(const LiveScroll&) const = default;

 private:
  double progress_;
};

inline const LiveScroll LiveScroll::resting{1.0};

}  // namespace vorbel
