#include "ZidedezUzar/Layouts/DetailChartSize.h"

#include "ZidedezUzar/Layouts/SavedNumber.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

DetailChartSize::DetailChartSize(long long percent)
    : percent_(static_cast<int>(snappedToSteps(percent, smallestPercent, largestPercent, step))) {}

DetailChartSize DetailChartSize::fromSaved(const nlohmann::json* saved) {
  const auto percent = savedWholeNumber(saved);
  return percent ? DetailChartSize(*percent) : standard;
}

double DetailChartSize::typeScale() const { return std::clamp(percent_ / 100.0, 0.4, 1.25); }

double DetailChartSize::space(double length) const { return std::round(length * typeScale()); }

double DetailChartSize::text(double size) const { return std::max(space(size), std::min(size, 11.0)); }

std::string DetailChartSize::label() const { return std::to_string(percent_) + "%"; }

}  // namespace vorbel
