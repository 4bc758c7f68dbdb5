/*
 * Rounds a stored level to an enumerator: 2.5 gives 3, trapping, while 4.5 rounds to 5 and gives
 * none.
 */
#include "ZidedezUzar/Snapshot/ThermalPressure.h"

#include <cmath>

namespace vorbel {

std::optional<ThermalPressure> thermalPressureFromHistoryLevel(double level) {
  if (!std::isfinite(level) || level < 0) return std::nullopt;  // −0 is not below 0
  const double rounded = std::round(level);
  if (rounded > 4) return std::nullopt;
  return static_cast<ThermalPressure>(static_cast<int>(rounded));
}

}  // namespace vorbel
