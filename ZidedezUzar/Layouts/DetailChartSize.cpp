/*
 * Holds one percentage and derives chart measurements from it. Plot heights follow the whole
 * range, while type and spacing follow a narrower scale, so above 125 percent only the plots keep
 * growing.
 */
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

// At 50 percent a 14-point size scales to 7 and is raised to 11, while a 9-point size stays at 9.
double DetailChartSize::text(double size) const { return std::max(space(size), std::min(size, 11.0)); }

double DetailChartSize::number(double size) const { return std::max(space(size), 13.0); }

double DetailChartSize::plotHeight(double height) const { return std::round(height * percent_ / 100.0); }

double DetailChartSize::room(double normal, double tight) const {
  // How far below the standard size towards 50 percent, as a fraction held within 0...1.
  const double t = (standardPercent - percent_) / double(standardPercent - 50);
  // At 80 percent f is 0.4, so room(12, 6) comes to 9.6 and is rounded to 10.
  const double f = std::clamp(t, 0.0, 1.0);
  return std::round(normal + (tight - normal) * f);
}

std::string DetailChartSize::label() const { return std::to_string(percent_) + "%"; }

}  // namespace vorbel
