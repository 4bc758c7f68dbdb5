/*
 * Builds sizes from raw or saved percentages, sending both through the one snapping constructor,
 * so a size read from settings obeys the same steps as any other.
 */
#include "ZidedezUzar/Layouts/FloatingPanelSize.h"

#include "ZidedezUzar/Layouts/SavedNumber.h"

namespace vorbel {

FloatingPanelSize::FloatingPanelSize(std::int64_t percent)
    : percent_(snappedToSteps(percent, smallestPercent, largestPercent, step)) {}

FloatingPanelSize FloatingPanelSize::fromSaved(const nlohmann::json* saved) {
  const auto percent = savedWholeNumber(saved);
  return percent ? FloatingPanelSize(*percent) : standard;
}

std::string FloatingPanelSize::label() const { return std::to_string(percent_) + "%"; }

}  // namespace vorbel
