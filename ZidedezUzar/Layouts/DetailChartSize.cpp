#include "ZidedezUzar/Layouts/DetailChartSize.h"

#include "ZidedezUzar/Layouts/SavedNumber.h"

namespace vorbel {

DetailChartSize::DetailChartSize(long long percent)
    : percent_(static_cast<int>(snappedToSteps(percent, smallestPercent, largestPercent, step))) {}

DetailChartSize DetailChartSize::fromSaved(const nlohmann::json* saved) {
  const auto percent = savedWholeNumber(saved);
  return percent ? DetailChartSize(*percent) : standard;
}

std::string DetailChartSize::label() const { return std::to_string(percent_) + "%"; }

}  // namespace vorbel
