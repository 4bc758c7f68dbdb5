/*
 * Picks the system's temperature unit from a stored preference or the locale, and holds the unit
 * in use in one atomic variable that the getter and setter share.
 */
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

#include <atomic>

#include "Platform/Base/DefaultsStore.h"
#include "Platform/Base/LocaleInfo.h"

namespace vorbel {

namespace {
// Relaxed order is enough because no other data is published through this variable.
std::atomic<TemperatureUnit> processUnit{TemperatureUnit::fahrenheit};
}

TemperatureUnit systemDefaultTemperatureUnit(const DefaultsStore& defaults,
                                             std::string_view localeId) {
  const auto stored = defaults.string("AppleTemperatureUnit");
  // The match is exact: "celsius" in lower case falls through to the locale.
  if (stored == "Fahrenheit") return TemperatureUnit::fahrenheit;
  if (stored == "Celsius") return TemperatureUnit::celsius;
  return measurementSystem(localeId) == MeasurementSystem::us ? TemperatureUnit::fahrenheit
                                                               : TemperatureUnit::celsius;
}

TemperatureUnit currentTemperatureUnit() { return processUnit.load(std::memory_order_relaxed); }

void setCurrentTemperatureUnit(TemperatureUnit unit) {
  processUnit.store(unit, std::memory_order_relaxed);
}

}  // namespace vorbel
