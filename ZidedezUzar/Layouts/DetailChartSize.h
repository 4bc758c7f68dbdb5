#pragma once
// The detail window's chart size: a percentage that scales every plot, always a multiple of 10
// within 40...200.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace vorbel {

class DetailChartSize {
 public:
  static constexpr int smallestPercent = 40;
  static constexpr int largestPercent = 200;
  static constexpr int step = 10;
  static constexpr int standardPercent = 100;

  static const DetailChartSize smallest;
  static const DetailChartSize largest;
  static const DetailChartSize standard;

  DetailChartSize() = default;  // the standard size
  // Any integer, clamped into the range and snapped to the nearest step.
  explicit DetailChartSize(long long percent);
  // Whatever the settings store holds under the key (null: nothing): a number or a text
  // holding one, else the standard size. Written back as the integer percent.
  static DetailChartSize fromSaved(const nlohmann::json* saved);

  int percent() const { return percent_; }
  double plotScale() const { return percent_ / 100.0; }
  std::string label() const;  // "120%"
  // The scale of chart type and spacing: the percent as a factor, held within 0.4...1.25.
  double typeScale() const;
  // A length scaled by the type scale, rounded to whole points (halves away from zero).
  double space(double length) const;
  // A type size scaled the same way, never below 11 points (or below the size when smaller).
  double text(double size) const;
  // A type size for large figures, scaled the same way, never below 13 points.
  double number(double size) const;
  // A plot height scaled by the whole percent, without any clamp.
  double plotHeight(double height) const;
  // A length that is `normal` at the standard size and above and shrinks linearly to `tight`
  // at 50 percent and below.
  double room(double normal, double tight) const;
  // The gap between tiles (12 down to 6), the padding inside a chart well (20 down to 12) and
  // inside a card (16 down to 10).
  double tileGap() const { return room(12, 6); }
  double wellPadding() const { return room(20, 12); }
  double cardPadding() const { return room(16, 10); }
  DetailChartSize larger() const { return DetailChartSize(percent_ + step); }
  DetailChartSize smaller() const { return DetailChartSize(percent_ - step); }

  bool operator==(const DetailChartSize&) const = default;

 private:
  int percent_ = standardPercent;
};

inline const DetailChartSize DetailChartSize::smallest{smallestPercent};
inline const DetailChartSize DetailChartSize::largest{largestPercent};
inline const DetailChartSize DetailChartSize::standard{standardPercent};

}  // namespace vorbel
