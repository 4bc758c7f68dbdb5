/*
 * Decides whether a busy clock runs clearly below full speed and why, and words the cause for
 * display. The causes are tried in a fixed order: Low Power mode, then thermal pressure, then
 * thermal state. A plain lower clock is what remains when none of them explains the gap.
 */
#include "ZidedezUzar/Snapshot/ClockSlowdown.h"

#include <cmath>

#include "ZidedezUzar/Board/ChipProfile.h"

namespace vorbel {

std::string pillText(ClockSlowdown cause) {
  std::string text(phrase(cause));
  if (cause != ClockSlowdown::lowPowerMode && !text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

std::string spokenPhrase(ClockSlowdown cause) {
  if (cause == ClockSlowdown::lowPowerMode) return "in Low Power mode";
  return pillText(cause);
}

std::optional<ClockSlowdown> ChipProfile::slowdown(std::optional<double> load,
                                                   std::optional<double> clockMHz,
                                                   std::optional<double> fullSpeedMHz,
                                                   std::optional<ThermalPressure> thermalPressure,
                                                   std::optional<ThermalState> thermalState,
                                                   std::optional<bool> lowPowerMode) {
  // Without all three readings there is nothing to compare, so no slowdown is reported.
  if (!load || !clockMHz || !fullSpeedMHz) return std::nullopt;
  // A NaN load fails this test, so it counts as idle.
  if (!(*load >= busyLoad) || !(*clockMHz < *fullSpeedMHz - throttleMarginMHz)) {
    return std::nullopt;
  }
  // An unknown mode does not equal true and falls through to the heat checks.
  if (lowPowerMode == true) return ClockSlowdown::lowPowerMode;
  // A pressure reading settles the answer alone: a light one gives lowerClock even when the
  // thermal state says throttling.
  if (thermalPressure) {
    return isHeavyOrWorse(*thermalPressure) ? ClockSlowdown::heat : ClockSlowdown::lowerClock;
  }
  if (thermalState && isThrottling(*thermalState)) return ClockSlowdown::heat;
  return ClockSlowdown::lowerClock;
}

}  // namespace vorbel
