#pragma once
// The scale at which a layout draws the floating panel: a whole percentage, always one of the
// thirteen steps 80, 90, ... 200.
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace vorbel {

class FloatingPanelSize {
 public:
  static constexpr std::int64_t smallestPercent = 80;
  static constexpr std::int64_t largestPercent = 200;
  static constexpr std::int64_t step = 10;
  static constexpr std::int64_t standardPercent = 100;

  static const FloatingPanelSize smallest;
  static const FloatingPanelSize largest;
  static const FloatingPanelSize standard;

  FloatingPanelSize() = default;  // the standard size
  // Any whole number, clamped into the range and snapped to the nearest step.
  explicit FloatingPanelSize(std::int64_t percent);
  // What the settings store holds (null: nothing): a number or a text holding one, else the
  // standard size.
  static FloatingPanelSize fromSaved(const nlohmann::json* saved);

  std::int64_t percent() const { return percent_; }
  double scale() const { return static_cast<double>(percent_) / 100.0; }
  std::string label() const;  // "120%"
  FloatingPanelSize larger() const { return FloatingPanelSize(percent_ + step); }
  FloatingPanelSize smaller() const { return FloatingPanelSize(percent_ - step); }

  bool operator==(const FloatingPanelSize&) const = default;

 private:
  std::int64_t percent_ = standardPercent;
};

inline const FloatingPanelSize FloatingPanelSize::smallest{smallestPercent};
inline const FloatingPanelSize FloatingPanelSize::largest{largestPercent};
inline const FloatingPanelSize FloatingPanelSize::standard{standardPercent};

}  // namespace vorbel
