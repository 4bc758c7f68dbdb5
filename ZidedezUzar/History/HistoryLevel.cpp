/*
 * Turns a stored number back into an enum level, with one template serving both enums and each
 * caller passing its enum's number of values.
 */
#include "ZidedezUzar/History/HistoryLevel.h"

#include <cmath>

namespace vorbel {
namespace {

template <class Level>
std::optional<Level> levelNumbered(double level, int levelCount) {
  if (!std::isfinite(level)) return std::nullopt;
  const double rounded = std::round(level);  // halves away from zero
  if (rounded < 0 || rounded >= levelCount) return std::nullopt;
  return static_cast<Level>(static_cast<int>(rounded));
}

}  // namespace

std::optional<ThermalState> thermalStateFromHistoryLevel(double level) {
  return levelNumbered<ThermalState>(level, static_cast<int>(RawValues<ThermalState>::values.size()));
}

std::optional<MemoryPressureLevel> memoryPressureLevelFromHistoryLevel(double level) {
  return levelNumbered<MemoryPressureLevel>(
      level, static_cast<int>(RawValues<MemoryPressureLevel>::values.size()));
}

}  // namespace vorbel
